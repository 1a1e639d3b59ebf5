# Builds the core library from a list of sources, optionally with extra
# compile flags (the ThreadSanitizer copy used by the concurrency tests).
function(quillaro_core_library name)
  cmake_parse_arguments(ARG "" "" "FLAGS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/core/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC PkgConfig::SQLITE3 PkgConfig::ICU Threads::Threads ${CMAKE_DL_LIBS})
  if(ARG_FLAGS)
    target_compile_options(${name} PUBLIC ${ARG_FLAGS})
    target_link_options(${name} PUBLIC ${ARG_FLAGS})
  endif()
endfunction()
