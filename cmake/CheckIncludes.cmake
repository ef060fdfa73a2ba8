# Checks the include rules of the source tree: a folder under src/ includes only its own folder and
# the folders below it, the entities reach the game only through entities/GameLinks.h, and only
# src/platform includes system, SDL, GL or EGL headers.
#   cmake -DSOURCE_DIR=<folder holding src/> -P CheckIncludes.cmake
# Fails with one line per offending include.

# Folders in their order, lowest first; folders of one rank are siblings that never include each
# other, unless they build one library (LIBRARY_<folder>): those include each other freely.
set(RANK_platform 0)
set(RANK_base 1)
set(RANK_engine 2)
set(RANK_render 3)
set(RANK_sound 3)
set(RANK_scene 4)
set(RANK_gui 5)
set(RANK_root 6)
set(RANK_game 7)
set(RANK_entities 7)
set(RANK_editor 7)
set(LIBRARY_game q_game)
set(LIBRARY_entities q_game)
set(LIBRARY_editor q_game)

# A seam inside a library: the folder reaches the other folder through this one file only.
set(SEAM_entities_game "entities/GameLinks.h")

# System headers that only the platform layer may include.
set(SEAM_PATTERN "^(SDL|SDL2/|GL/|GLES|EGL/|KHR/|sys/|unistd\\.h|fcntl\\.h|poll\\.h|pthread\\.h|dlfcn\\.h|signal\\.h|dirent\\.h|termios\\.h)")

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
set(failures 0)
foreach(file IN LISTS files)
    string(REGEX MATCH "^[^/]+" folder "${file}")
    if(NOT file MATCHES "/" OR NOT DEFINED RANK_${folder})
        continue()  # the program entry beside the folders knows every folder
    endif()
    file(STRINGS "${SOURCE_DIR}/src/${file}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
        if(line MATCHES "#[ \t]*include[ \t]*\"([^/\"]+)/")
            set(target "${CMAKE_MATCH_1}")
            if(target STREQUAL folder OR NOT DEFINED RANK_${target})
                continue()
            endif()
            if(DEFINED SEAM_${folder}_${target} AND NOT file STREQUAL "${SEAM_${folder}_${target}}")
                message("src/${file}: ${folder} may reach ${target} only through ${SEAM_${folder}_${target}}: ${line}")
                math(EXPR failures "${failures} + 1")
                continue()
            endif()
            if(DEFINED LIBRARY_${folder} AND "${LIBRARY_${folder}}" STREQUAL "${LIBRARY_${target}}")
                continue()
            endif()
            if(NOT RANK_${target} LESS RANK_${folder})
                message("src/${file}: ${folder} must not include ${target}: ${line}")
                math(EXPR failures "${failures} + 1")
            endif()
        elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
            set(header "${CMAKE_MATCH_1}")
            if(NOT folder STREQUAL "platform" AND header MATCHES "${SEAM_PATTERN}")
                message("src/${file}: only platform includes system headers: ${line}")
                math(EXPR failures "${failures} + 1")
            endif()
        endif()
    endforeach()
endforeach()
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} include(s) break the layering")
endif()
