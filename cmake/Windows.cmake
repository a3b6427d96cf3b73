# The add-in DLL: entry points and resources on top of the core.
include(cmake/ProgressArt.cmake)
file(GLOB LUMORA_DLL_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/addin/*_win32.cpp ${CMAKE_SOURCE_DIR}/resources/*.rc)
if(EXISTS ${CMAKE_SOURCE_DIR}/addin/LumoraHWP.def)
add_library(LumoraHWP SHARED ${LUMORA_DLL_SOURCES} ${CMAKE_SOURCE_DIR}/addin/LumoraHWP.def)
set_target_properties(LumoraHWP PROPERTIES PREFIX "" OUTPUT_NAME LumoraHWP)
target_link_libraries(LumoraHWP PRIVATE lumora_core)
target_link_options(LumoraHWP PRIVATE -Wl,--enable-stdcall-fixup -Wl,--kill-at)
endif()
