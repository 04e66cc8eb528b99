# tanglet_library(NAME DIR [PUBLIC libs...] [PRIVATE libs...])
# One shared library per layer, built from every .cpp under DIR. Headers are
# included as "engine/core/GameObject.h" etc., relative to the source root.
# Shared rather than static: component and data types register themselves by
# name at load time, and a static archive would drop the object files that no
# code references directly (a type only named in a scene file).
# tanglet_record_target(NAME DIR libs...): notes a target's folder and what it
# links for the include check (cmake/CheckIncludes.cmake).
function(tanglet_record_target name dir)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
  set(deps)
  foreach(lib ${ARGN})
    if(lib MATCHES "^tanglet_")
      list(APPEND deps ${lib})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TANGLET_TARGETS ${name})
  set_property(GLOBAL PROPERTY TANGLET_DIR_${name} ${rel})
  set_property(GLOBAL PROPERTY TANGLET_DEPS_${name} ${deps})
endfunction()

# tanglet_add_include_check(): a test that fails on an include the target
# graph does not allow (a layer reaching up, a test reaching past what it
# links) and on a backend header (Bullet, GL, SDL, OpenAL) outside its
# backend folder. Call once, after every target is declared.
function(tanglet_add_include_check)
  get_property(targets GLOBAL PROPERTY TANGLET_TARGETS)
  set(manifest "set(TANGLET_TARGETS \"${targets}\")\n")
  foreach(t ${targets})
    get_property(dir GLOBAL PROPERTY TANGLET_DIR_${t})
    get_property(deps GLOBAL PROPERTY TANGLET_DEPS_${t})
    string(APPEND manifest "set(TANGLET_DIR_${t} \"${dir}\")\nset(TANGLET_DEPS_${t} \"${deps}\")\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/tanglet-targets.cmake "${manifest}")
  add_test(NAME IncludeCheck.LayersAndBackends
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DMANIFEST=${CMAKE_BINARY_DIR}/tanglet-targets.cmake
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake)
  # The check itself must catch a planted upward include.
  add_test(NAME IncludeCheck.FailsOnAnUpwardInclude
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}/tests/data/include-check
            -DMANIFEST=${CMAKE_SOURCE_DIR}/tests/data/include-check/targets.cmake
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake)
  set_tests_properties(IncludeCheck.FailsOnAnUpwardInclude PROPERTIES
    PASS_REGULAR_EXPRESSION "engine/core/Bad.h: #include \"engine/render/Camera.h\" reaches tanglet_render, which tanglet_core does not link.*engine/core/Bad.h: <SDL2/SDL.h> is a backend header")
endfunction()

function(tanglet_library name dir)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  tanglet_record_target(${name} ${dir} ${ARG_PUBLIC} ${ARG_PRIVATE})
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
  # Left out of this build: declared (its folder may add to it) but neither
  # built by default nor listed to ctest.
  set(left_out OFF)
  if(TANGLET_TESTS_ONLY AND NOT name IN_LIST TANGLET_TESTS_ONLY)
    set(left_out ON)
    add_executable(${name} EXCLUDE_FROM_ALL ${sources})
  else()
    add_executable(${name} ${sources})
  endif()
  tanglet_record_target(${name} ${dir} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_UNPARSED_ARGUMENTS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    TANGLET_TEST_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets"
    TANGLET_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
  set(extra)
  if(ARG_GL)
    set(extra ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=set:detect_leaks=0")
  endif()
  if(TANGLET_TSAN)
    # Any report fails the test; what the system's libraries do among their
    # own threads (not built with the sanitizer) is left to them.
    set(extra ENVIRONMENT_MODIFICATION
      "TSAN_OPTIONS=set:halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
  endif()
  if(left_out)
    return()
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen" ${extra})
endfunction()
