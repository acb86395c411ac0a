# Warnings are always on. They stop the build only with KORVANE_WERROR, which CI turns on:
# another compiler version may warn where ours does not (GCC 12 at -O3 reports a false
# -Wrestrict inside std::string), and that should not stop a user's build.
function(korvane_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
    if(KORVANE_WERROR)
      target_compile_options(${target} PRIVATE /WX)
    endif()
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                             -Wnon-virtual-dtor)
    if(KORVANE_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()
