# Builds the core library from a list of sources, optionally with extra
# compile flags (the ThreadSanitizer copy used by the concurrency tests).
# ${name}Archive is the core's code alone; ${name} adds the shared SQLite and
# ICU it calls. The hook helper, a static program, links the archive with
# ICU's static libraries instead.
function(quillaro_core_library name)
  cmake_parse_arguments(ARG "" "" "FLAGS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/core/*.cpp)
  add_library(${name}Archive STATIC ${sources})
  # Each function and object in a section of its own, so that the hook helper
  # links only what it calls and lays out what its start-up touches together.
  target_compile_options(${name}Archive PRIVATE -ffunction-sections -fdata-sections)
  target_include_directories(${name}Archive PUBLIC ${CMAKE_SOURCE_DIR})
  target_include_directories(${name}Archive SYSTEM PUBLIC
    $<TARGET_PROPERTY:PkgConfig::SQLITE3,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:PkgConfig::ICU,INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(${name}Archive PUBLIC Threads::Threads)
  if(ARG_FLAGS)
    target_compile_options(${name}Archive PUBLIC ${ARG_FLAGS})
    target_link_options(${name}Archive PUBLIC ${ARG_FLAGS})
  endif()
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${name}Archive PkgConfig::SQLITE3 PkgConfig::ICU)
endfunction()
