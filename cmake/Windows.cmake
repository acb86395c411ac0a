# Windows programs: the application manifest (long paths, UTF-8 as the ANSI code page).
#
# MSVC merges a .manifest source into the one its linker writes. MinGW embeds nothing of
# its own: windres compiles a resource script that holds the manifest.
# <windows.h> without the rarely used parts of the API (sockets, COM, the shell's headers);
# a file that needs one includes it itself.
if(WIN32)
  add_compile_definitions(WIN32_LEAN_AND_MEAN)
endif()

set(KORVANE_MANIFEST_FILE ${CMAKE_CURRENT_LIST_DIR}/windows/korvane.manifest)
if(WIN32 AND NOT MSVC)
  enable_language(RC)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/manifest.rc.in
                 ${CMAKE_BINARY_DIR}/korvane-manifest.rc @ONLY)
endif()

function(korvane_windows_program target)
  if(NOT WIN32)
    return()
  endif()
  if(MSVC)
    target_sources(${target} PRIVATE ${KORVANE_MANIFEST_FILE})
  else()
    target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/korvane-manifest.rc)
    set_source_files_properties(${CMAKE_BINARY_DIR}/korvane-manifest.rc PROPERTIES
                                OBJECT_DEPENDS ${KORVANE_MANIFEST_FILE})
  endif()
endfunction()
