# The layers' include rules, checked over a source tree:
#   cmake -DSOURCES=<the Sources folder> -P CheckLayers.cmake
# - A core file (VelumoraCore/) includes only the core, Qt and the C++ standard library.
# - A Platform header outside Platform/Internal/ includes no FFmpeg, PulseAudio or Ogg header:
#   those libraries stay inside the platform layer's .cpp files.
# - Nothing outside Platform/ includes Platform/Internal/.
# Every broken rule is printed; any of them fails the check.

if(NOT SOURCES)
    message(FATAL_ERROR "SOURCES is not set")
endif()

set(broken "")

function(includes_of file out)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    set(found "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"][^>\"]*[>\"]).*$" "\\1" name "${line}")
        list(APPEND found "${name}")
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(library_pattern "^<(pulse|libavcodec|libavformat|libavutil|libswresample|ogg|vorbis|opus)/")

file(GLOB_RECURSE core_files "${SOURCES}/VelumoraCore/*.h" "${SOURCES}/VelumoraCore/*.cpp")
foreach(file IN LISTS core_files)
    includes_of("${file}" names)
    file(RELATIVE_PATH shown "${SOURCES}" "${file}")
    foreach(name IN LISTS names)
        if(name MATCHES "^\"")
            if(NOT name MATCHES "^\"VelumoraCore/")
                list(APPEND broken "${shown}: ${name} is outside the core")
            endif()
        elseif(NOT (name MATCHES "^<Q[A-Za-z0-9_]*>$" OR name MATCHES "^<QtCore/" OR name MATCHES "^<[a-z_]+>$"))
            list(APPEND broken "${shown}: ${name} is neither Qt Core nor the standard library")
        endif()
    endforeach()
endforeach()

file(GLOB_RECURSE platform_headers "${SOURCES}/Platform/*.h")
foreach(file IN LISTS platform_headers)
    if(file MATCHES "/Platform/Internal/")
        continue()
    endif()
    includes_of("${file}" names)
    file(RELATIVE_PATH shown "${SOURCES}" "${file}")
    foreach(name IN LISTS names)
        if(name MATCHES "${library_pattern}")
            list(APPEND broken "${shown}: ${name} belongs in a .cpp file of the platform layer")
        endif()
    endforeach()
endforeach()

file(GLOB_RECURSE all_files "${SOURCES}/*.h" "${SOURCES}/*.cpp")
foreach(file IN LISTS all_files)
    if(file MATCHES "/Platform/")
        continue()
    endif()
    includes_of("${file}" names)
    file(RELATIVE_PATH shown "${SOURCES}" "${file}")
    foreach(name IN LISTS names)
        if(name MATCHES "^\"Platform/Internal/")
            list(APPEND broken "${shown}: ${name} is internal to the platform layer")
        endif()
    endforeach()
endforeach()

if(broken)
    # One line each, unwrapped.
    foreach(line IN LISTS broken)
        message(STATUS "${line}")
    endforeach()
    list(LENGTH broken count)
    message(FATAL_ERROR "${count} layer rules broken")
endif()
message(STATUS "Layer rules hold")
