# tanglet_library(NAME DIR [PUBLIC libs...] [PRIVATE libs...])
# One shared library per layer, built from every .cpp under DIR. Headers are
# included as "engine/core/GameObject.h" etc., relative to the source root.
# Shared rather than static: component and data types register themselves by
# name at load time, and a static archive would drop the object files that no
# code references directly (a type only named in a scene file). The web build
# makes object libraries instead, which its program links whole.
# A backend folder named web/ is built only for the web, where sndfile/ is
# left out (the web decodes its clips in engine/audio/web), and so is every
# file named *Native.cpp, the desktop's side of what web/ does in a page.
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
  # The check itself must catch a planted upward include, a backend header
  # outside its folder, a header that includes the field bodies and a layer
  # that includes a program's header.
  add_test(NAME IncludeCheck.FailsOnAnUpwardInclude
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}/tests/data/include-check
            -DMANIFEST=${CMAKE_SOURCE_DIR}/tests/data/include-check/targets.cmake
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake)
  set_tests_properties(IncludeCheck.FailsOnAnUpwardInclude PROPERTIES
    PASS_REGULAR_EXPRESSION "engine/core/Bad.h: #include \"engine/render/Camera.h\" reaches tanglet_render, which tanglet_core does not link.*engine/core/Bad.h: <SDL2/SDL.h> is a backend header.*engine/core/BadFields.h: #include \"engine/core/FieldTraits.h\" in a header.*engine/core/BadProgram.h: #include \"tools/content-builder/LevelDesign.h\" reaches a program's folder")
endfunction()

function(tanglet_library name dir)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  tanglet_record_target(${name} ${dir} ${ARG_PUBLIC} ${ARG_PRIVATE})
  file(GLOB_RECURSE relative RELATIVE ${dir} CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(EMSCRIPTEN)
    list(FILTER relative EXCLUDE REGEX "(^|/)sndfile/|Native\\.cpp$")
  else()
    list(FILTER relative EXCLUDE REGEX "(^|/)web/")
  endif()
  list(TRANSFORM relative PREPEND ${dir}/ OUTPUT_VARIABLE sources)
  if(sources)
    if(EMSCRIPTEN)
      add_library(${name} OBJECT ${sources})
    else()
      add_library(${name} SHARED ${sources})
    endif()
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC})
  endif()
endfunction()

# tanglet_unity_sources(NAME OUT sources...): the sources compiled together,
# TANGLET_TEST_UNITY_BATCH to a generated source (1: each on its own). Most
# of a sanitized test object is the inline and template code of the headers
# (JSON, GoogleTest, the standard library), compiled again for every source
# that uses it; a batch compiles it once. The generated sources include the
# tests by their path under the source root, so that they read the same in
# every checkout and ccache shares their objects as it does the others'.
# The sources of a binary share one scope: their file-local names must differ.
function(tanglet_unity_sources name out)
  set(batch ${TANGLET_TEST_UNITY_BATCH})
  list(LENGTH ARGN count)
  if(batch LESS_EQUAL 1 OR count LESS_EQUAL 1)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(result)
  set(text "")
  set(inBatch 0)
  set(index 0)
  foreach(src ${ARGN})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    string(APPEND text "#include \"${rel}\"\n")
    math(EXPR inBatch "${inBatch} + 1")
    math(EXPR count "${count} - 1")
    if(inBatch EQUAL batch OR count EQUAL 0)
      set(unity ${CMAKE_CURRENT_BINARY_DIR}/${name}-unity/${name}_${index}.cpp)
      # Written only when it changes, so that a configure run rebuilds nothing.
      file(CONFIGURE OUTPUT ${unity} CONTENT "// Generated by tanglet_unity_sources.\n${text}")
      list(APPEND result ${unity})
      set(text "")
      set(inBatch 0)
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# tanglet_test_pch(): the test framework's header precompiled once, in a
# program of its own (so that it is built as position-independent code for
# executables, as the test binaries are) that every test binary reuses. Only
# GoogleTest: no case uses gmock, and a precompiled header twice the size
# costs every source more to load than gmock would save.
function(tanglet_test_pch)
  if(TARGET tanglet_test_pch)
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/tanglet_test_pch/Main.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
  add_executable(tanglet_test_pch EXCLUDE_FROM_ALL ${source})
  target_link_libraries(tanglet_test_pch PRIVATE GTest::gtest)
  target_precompile_headers(tanglet_test_pch PRIVATE <gtest/gtest.h>)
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
  tanglet_unity_sources(${name} sources ${sources})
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
  # Every case includes the test framework: parsed once for every binary.
  tanglet_test_pch()
  target_precompile_headers(${name} REUSE_FROM tanglet_test_pch)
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
