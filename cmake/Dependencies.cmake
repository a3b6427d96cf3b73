# Third-party libraries, all from Debian's packages (see tools/bootstrap.sh).
add_library(lumora_deps INTERFACE)

if(WIN32)
  set(PUGIXML_SRC ${LUMORA_CACHE}/pugixml-src/src)
  if(NOT EXISTS ${PUGIXML_SRC}/pugixml.cpp)
    message(FATAL_ERROR "pugixml source missing in ${PUGIXML_SRC}: run tools/bootstrap.sh")
  endif()
  add_library(pugixml STATIC ${PUGIXML_SRC}/pugixml.cpp)
  target_include_directories(pugixml SYSTEM PUBLIC ${PUGIXML_SRC})
  target_link_libraries(lumora_deps INTERFACE pugixml
    winhttp crypt32 advapi32 gdiplus ole32 oleaut32 uuid user32 gdi32 comctl32 shlwapi shell32 rpcrt4)
  target_compile_definitions(lumora_deps INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  # The DLL and test programs carry their own C++ runtime so they import only system DLLs.
  add_link_options(-static -static-libgcc -static-libstdc++)
else()
  find_package(pugixml REQUIRED)
  find_package(CURL REQUIRED)
  find_package(SQLite3 REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
  find_package(Threads REQUIRED)
  target_link_libraries(lumora_deps INTERFACE pugixml::pugixml CURL::libcurl SQLite::SQLite3
    PkgConfig::SODIUM Threads::Threads)
endif()
