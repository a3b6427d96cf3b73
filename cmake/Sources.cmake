# Source selection by file name: platform files carry a suffix and are built only
# on their platform; everything else is portable.
set(LUMORA_WINDOWS_SUFFIXES "_win32")
set(LUMORA_LINUX_SUFFIXES "_posix|_curl|_sqlite|_sodium|_terminal|_linux")

function(lumora_filter_platform out_var)
  set(files ${ARGN})
  if(WIN32)
    list(FILTER files EXCLUDE REGEX "(${LUMORA_LINUX_SUFFIXES})\\.cpp$")
  else()
    list(FILTER files EXCLUDE REGEX "(${LUMORA_WINDOWS_SUFFIXES})\\.cpp$")
  endif()
  set(${out_var} ${files} PARENT_SCOPE)
endfunction()

function(lumora_collect_sources out_var)
  set(all "")
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND all ${found})
  endforeach()
  lumora_filter_platform(all ${all})
  set(${out_var} ${all} PARENT_SCOPE)
endfunction()
