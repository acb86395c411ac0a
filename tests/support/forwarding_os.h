// An OS layer that passes every call to the native one; tests derive from it and
// override the one call they want to fail or to fake.
#pragma once

#include "support/os.h"

// Each override calls NativeOs() with the same arguments and returns its result unchanged, so a
// subclass alters only the calls it overrides and every other call reaches the disk.
class ForwardingOs : public OsLayer {
 public:
  std::string Resolve(const std::string& path) override { return NativeOs().Resolve(path); }
  // Output parameters such as out, kind and data are passed by reference, so the native call fills
  // them directly for the caller.
  OsError Stat(const std::string& path, FileStat& out) override {
    return NativeOs().Stat(path, out);
  }
  OsError Probe(const std::string& path, uint32_t& kind) override {
    return NativeOs().Probe(path, kind);
  }
  OsError ListDir(const std::string& dir, std::vector<FileStat>& out) override {
    return NativeOs().ListDir(dir, out);
  }
  OsError CreateDir(const std::string& path) override { return NativeOs().CreateDir(path); }
  OsError RemoveDir(const std::string& path) override { return NativeOs().RemoveDir(path); }
  OsError DeleteFile(const std::string& path) override { return NativeOs().DeleteFile(path); }
  // replace is passed through as given, so whether an existing destination is overwritten is left
  // to the native layer.
  OsError Rename(const std::string& src, const std::string& dst, bool replace) override {
    return NativeOs().Rename(src, dst, replace);
  }
  OsError HardLink(const std::string& existing, const std::string& newName) override {
    return NativeOs().HardLink(existing, newName);
  }
  OsError SetModTime(const std::string& path, int64_t mtimeNs) override {
    return NativeOs().SetModTime(path, mtimeNs);
  }
  OsError SetAttribs(const std::string& path, uint32_t attribs) override {
    return NativeOs().SetAttribs(path, attribs);
  }
  OsError ReadFile(const std::string& path, std::string& data) override {
    return NativeOs().ReadFile(path, data);
  }
  // sourceFailed is filled by the native copy through the same reference, so the caller still
  // learns which side of the copy failed.
  OsError CopyContents(const std::string& src, const std::string& dst,
                       bool& sourceFailed) override {
    return NativeOs().CopyContents(src, dst, sourceFailed);
  }
  OsError CreateNewFile(const std::string& path, const std::string& data) override {
    return NativeOs().CreateNewFile(path, data);
  }
  OsError WriteFileAtomic(const std::string& path, const std::string& data) override {
    return NativeOs().WriteFileAtomic(path, data);
  }
  OsError AppendFile(const std::string& path, const std::string& data) override {
    return NativeOs().AppendFile(path, data);
  }
  std::string CurrentDir() override { return NativeOs().CurrentDir(); }
  std::string TempFolder() override { return NativeOs().TempFolder(); }
  // The clock and the process id also come from the native layer unless a subclass overrides these
  // calls.
  int64_t NowUtcNs() override { return NativeOs().NowUtcNs(); }
  uint32_t ProcessId() override { return NativeOs().ProcessId(); }
  void OpenInFileBrowser(const std::string& path) override { NativeOs().OpenInFileBrowser(path); }
};
