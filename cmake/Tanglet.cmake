# tanglet_library(NAME DIR [PUBLIC libs...] [PRIVATE libs...])
# One shared library per layer, built from every .cpp under DIR. Headers are
# included as "engine/core/GameObject.h" etc., relative to the source root.
# Shared rather than static: component and data types register themselves by
# name at load time, and a static archive would drop the object files that no
# code references directly (a type only named in a scene file).
function(tanglet_library name dir)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(sources)
    add_library(${name} SHARED ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC})
  endif()
endfunction()

# tanglet_test(NAME DIR [GL] libs...): one GoogleTest binary from every .cpp in
# DIR. GL marks binaries that drive the GPU driver, whose own allocations the
# leak checker cannot tell from ours once the driver is unloaded at exit.
function(tanglet_test name dir)
  cmake_parse_arguments(ARG "GL" "" "" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_UNPARSED_ARGUMENTS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    TANGLET_TEST_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets"
    TANGLET_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
  set(extra)
  if(ARG_GL)
    set(extra ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=set:detect_leaks=0")
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen" ${extra})
endfunction()
