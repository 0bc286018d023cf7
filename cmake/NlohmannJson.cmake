# nlohmann/json, which reads the operator's instruments file (capture/InstrumentFile.cpp). It is header-only: a build for Windows with
# MinGW takes the host's headers (Debian's nlohmann-json3-dev) through a folder that
# holds them alone, so that no other header of the host is found there.
find_package(nlohmann_json 3.9 QUIET)
if(NOT nlohmann_json_FOUND)
  find_file(NLOHMANN_JSON_HEADER nlohmann/json.hpp PATHS /usr/include /usr/local/include
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT NLOHMANN_JSON_HEADER)
    message(FATAL_ERROR "nlohmann/json.hpp is missing: install nlohmann-json3-dev "
                        "(scripts/setup build)")
  endif()
  get_filename_component(nlohmann_folder ${NLOHMANN_JSON_HEADER} DIRECTORY)
  set(nlohmann_include ${CMAKE_BINARY_DIR}/nlohmann-json/include)
  file(MAKE_DIRECTORY ${nlohmann_include})
  file(CREATE_LINK ${nlohmann_folder} ${nlohmann_include}/nlohmann SYMBOLIC)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${nlohmann_include})
endif()
