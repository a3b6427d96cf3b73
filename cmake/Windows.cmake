# The add-in DLL: entry points and resources on top of the core.
include(cmake/ProgressArt.cmake)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Toolbar artwork is drawn at build time; only the script is kept in the tree.
set(LUMORA_ART_DIR ${CMAKE_BINARY_DIR}/resources)
set(LUMORA_ART_FILES
  ${LUMORA_ART_DIR}/toolbar_small.bmp ${LUMORA_ART_DIR}/toolbar_small_grey.bmp
  ${LUMORA_ART_DIR}/toolbar_large.bmp ${LUMORA_ART_DIR}/toolbar_large_grey.bmp)
add_custom_command(
  OUTPUT ${LUMORA_ART_FILES}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/resources/make_toolbar_strips.py ${LUMORA_ART_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/make_toolbar_strips.py
  COMMENT "Drawing toolbar strips"
  VERBATIM)
add_custom_target(lumora_artwork DEPENDS ${LUMORA_ART_FILES})

file(GLOB LUMORA_DLL_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/addin/*_win32.cpp ${CMAKE_SOURCE_DIR}/resources/*.rc)
if(EXISTS ${CMAKE_SOURCE_DIR}/addin/LumoraHWP.def)
add_library(LumoraHWP SHARED ${LUMORA_DLL_SOURCES} ${CMAKE_SOURCE_DIR}/addin/LumoraHWP.def)
set_target_properties(LumoraHWP PROPERTIES PREFIX "" OUTPUT_NAME LumoraHWP)
target_link_libraries(LumoraHWP PRIVATE lumora_core)
target_link_options(LumoraHWP PRIVATE -Wl,--enable-stdcall-fixup -Wl,--kill-at)
# windres finds the generated bitmaps through the include path.
target_include_directories(LumoraHWP PRIVATE ${LUMORA_ART_DIR})
add_dependencies(LumoraHWP lumora_artwork lumora_progress_art)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/resources/LumoraHWP.rc APPEND PROPERTY OBJECT_DEPENDS ${LUMORA_ART_FILES})
endif()

# `make run`: lists the DLL's actions as the host enumerates them.
add_executable(lumora_actions ${CMAKE_SOURCE_DIR}/tools/host/actions_win32.cpp)
target_include_directories(lumora_actions PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(lumora_actions PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
target_link_libraries(lumora_actions PRIVATE gdi32)
if(TARGET LumoraHWP)
  add_dependencies(lumora_actions LumoraHWP)
endif()
