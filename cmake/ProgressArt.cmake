# The progress dialog's artwork, drawn at build time by a standard-library Python
# script, and the resource script that carries it (resources/progress.rc).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(LUMORA_PROGRESS_ART_DIR ${CMAKE_BINARY_DIR}/generated/progress)
set(LUMORA_PROGRESS_ART
  ${LUMORA_PROGRESS_ART_DIR}/progress_image.png ${LUMORA_PROGRESS_ART_DIR}/progress_icon.ico)
set(LUMORA_PROGRESS_RC ${CMAKE_SOURCE_DIR}/resources/progress.rc)
add_custom_command(OUTPUT ${LUMORA_PROGRESS_ART}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/progress_art.py ${LUMORA_PROGRESS_ART_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/progress_art.py
  COMMENT "Drawing the progress dialog artwork")
add_custom_target(lumora_progress_art DEPENDS ${LUMORA_PROGRESS_ART})
# The DLL compiles the script here; other targets that link it add the art folder
# to their include path and depend on lumora_progress_art.
set_source_files_properties(${LUMORA_PROGRESS_RC}
  PROPERTIES INCLUDE_DIRECTORIES ${LUMORA_PROGRESS_ART_DIR} OBJECT_DEPENDS "${LUMORA_PROGRESS_ART}")
