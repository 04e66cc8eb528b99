# Include check: cmake -DSOURCE_DIR=<tree> -DMANIFEST=<targets.cmake> -P CheckIncludes.cmake
#
# Every target's folder may include its own headers and those of the targets
# it links, directly or through them; a header of any other target is an edge
# the layer graph does not have (core -> tween -> physics / render -> ui ->
# platform -> game -> apps). Backend headers stay in their backend folders:
# Bullet in engine/physics/bullet, GL in engine/render/gl, SDL in
# engine/platform/sdl, OpenAL in engine/audio/openal, emscripten in
# engine/platform/web. Folders that belong to
# no target (apps, tools, bench) may include any engine header.
#
# No layer includes a header of a program's folder (apps, tools, tests,
# bench): programs sit on top of every layer.
#
# No header includes engine/core/FieldTraits.h: it carries the field bodies
# and the whole JSON library, which only the sources that register a type or
# read a record need (headers see JSON through json_fwd.hpp).

cmake_minimum_required(VERSION 3.25)
include(${MANIFEST})

# What each target may see: itself and everything it links, transitively.
foreach(t ${TANGLET_TARGETS})
  set(seen ${t})
  set(work ${TANGLET_DEPS_${t}})
  while(work)
    list(POP_FRONT work d)
    if(NOT d IN_LIST seen)
      list(APPEND seen ${d})
      list(APPEND work ${TANGLET_DEPS_${d}})
    endif()
  endwhile()
  set(VISIBLE_${t} ${seen})
endforeach()

# The target whose folder holds `path` (the longest folder that prefixes it);
# with LIBRARIES only the libraries count (test binaries are leaves that
# nothing links, so their helper headers are free to share).
function(owner_of path out)
  set(best "")
  set(bestLength 0)
  foreach(t ${TANGLET_TARGETS})
    if(ARGV2 STREQUAL "LIBRARIES" AND NOT t MATCHES "^tanglet_")
      continue()
    endif()
    set(dir "${TANGLET_DIR_${t}}/")
    string(LENGTH "${dir}" n)
    string(SUBSTRING "${path}" 0 ${n} head)
    if(head STREQUAL dir AND n GREATER bestLength)
      set(best ${t})
      set(bestLength ${n})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(backends Bullet GL SDL OpenAL Web)
set(Bullet_FOLDER engine/physics/bullet/)
# The raw-Bullet yardstick of the physics benchmarks speaks Bullet on purpose.
set(Bullet_ALSO bench/physics/RawBullet)
set(Bullet_PATTERN "^(btBullet|BulletCollision/|BulletDynamics/|BulletSoftBody/|LinearMath/|Bullet3)")
set(GL_FOLDER engine/render/gl/)
set(GL_PATTERN "^(epoxy/|GLES|GL/|EGL/|KHR/)")
set(SDL_FOLDER engine/platform/sdl/)
set(SDL_PATTERN "^(SDL2/|SDL[._])")
set(OpenAL_FOLDER engine/audio/openal/)
set(OpenAL_PATTERN "^AL/")
set(Web_FOLDER engine/platform/web/)
set(Web_PATTERN "^emscripten[./]")

set(problems "")
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/engine/*.h ${SOURCE_DIR}/engine/*.cpp ${SOURCE_DIR}/sdk/*.h ${SOURCE_DIR}/sdk/*.cpp
  ${SOURCE_DIR}/hypercasual/*.h ${SOURCE_DIR}/hypercasual/*.cpp ${SOURCE_DIR}/game/*.h ${SOURCE_DIR}/game/*.cpp
  ${SOURCE_DIR}/utilities/*.h ${SOURCE_DIR}/utilities/*.cpp ${SOURCE_DIR}/apps/*.h ${SOURCE_DIR}/apps/*.cpp
  ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp
  ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/bench/*.cpp)
list(FILTER files EXCLUDE REGEX "^tests/data/")
foreach(f ${files})
  owner_of("${f}" owner)
  file(STRINGS ${SOURCE_DIR}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(header ${CMAKE_MATCH_1})
      if(header STREQUAL "engine/core/FieldTraits.h" AND f MATCHES "\\.h$")
        string(APPEND problems "${f}: #include \"${header}\" in a header; only sources include the field bodies\n")
      endif()
      if(owner MATCHES "^tanglet_" AND header MATCHES "^(apps|tools|tests|bench)/")
        string(APPEND problems "${f}: #include \"${header}\" reaches a program's folder, above every layer\n")
      endif()
      if(owner)
        owner_of("${header}" target LIBRARIES)
        if(target AND NOT target IN_LIST VISIBLE_${owner})
          string(APPEND problems "${f}: #include \"${header}\" reaches ${target}, which ${owner} does not link\n")
        endif()
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      set(header ${CMAKE_MATCH_1})
      foreach(b ${backends})
        if(header MATCHES "${${b}_PATTERN}")
          string(FIND "${f}" "${${b}_FOLDER}" at)
          set(also -1)
          if(${b}_ALSO)
            string(FIND "${f}" "${${b}_ALSO}" also)
          endif()
          if(NOT at EQUAL 0 AND NOT also EQUAL 0)
            string(APPEND problems "${f}: <${header}> is a backend header (${b}); only ${${b}_FOLDER} may include it\n")
          endif()
        endif()
      endforeach()
    endif()
  endforeach()
endforeach()

list(LENGTH files count)
if(problems)
  message("${problems}")
  message(FATAL_ERROR "Include check failed")
endif()
message(STATUS "Include check: ${count} files, every include follows the target graph")
