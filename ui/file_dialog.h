// The save-file dialog of the log panel, behind a seam: tests queue the answer the next
// dialog gives instead of showing it.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace SaveDialog {

// The next Ask returns this file name (an empty string stands for Cancel) without
// showing a dialog. Applies to one call.
void SetNextFileName(const QString& fileName);
// The file name the last Ask started with, for tests.
QString LastOfferedName();

// One file, which need not exist; no question when it exists. Empty on Cancel.
QString Ask(QWidget* parent, const QString& startName, const QString& filter);

}  // namespace SaveDialog

// The dialogs that choose what a new mod is made from: an archive, or a folder.
namespace OpenDialog {

// The next AskArchive or AskFolder returns this path (empty: Cancel) without a dialog.
void SetNextPath(const QString& path);
QString AskArchive(QWidget* parent);
QString AskFolder(QWidget* parent);

}  // namespace OpenDialog

// The game folder to work on, when the folder Korvane was started in is not one.
namespace GameDialog {

// The next Ask returns this path (empty: Cancel) without a dialog.
void SetNextPath(const QString& path);
// The folder the last Ask started in, for tests.
QString LastStartFolder();
QString Ask(QWidget* parent, const QString& startFolder);

}  // namespace GameDialog
