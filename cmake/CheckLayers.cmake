# The layers' include rules, checked over a source tree:
#   cmake -DSOURCES=<the Sources folder> -P CheckLayers.cmake
# - A core file (VelumoraCore/) includes only the core, Qt and the C++ standard library.
# - A Platform header outside Platform/Internal/ includes no FFmpeg, PulseAudio or Ogg header:
#   those libraries stay inside the platform layer's .cpp files.
# - Nothing outside Platform/ includes Platform/Internal/.
# - The model (Velumora/Model/) includes nothing of the shell (App/) or the views (Views/), and of
#   the engine (Audio/) only its reports, its outputs and its meter.
# - Within the model, only the view models (Model/ViewModels/) include view models: the root, its
#   parts (Model/Parts/), ports and services sit below what the views bind to.
# - The engine (Velumora/Audio/) includes nothing of the model or the shell.
# - The system services (Velumora/System/) include of the model only its ports (Model/Ports/).
# - Nothing in the program calls by name (QMetaObject::invokeMethod with a method's name, Q_ARG):
#   a renamed operation must fail to compile.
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

set(model_audio_pattern "^\"Velumora/Audio/(RadioEngineReports|OutputDevice|SpectrumMeter)\\.h\"$")
file(GLOB_RECURSE program_files "${SOURCES}/Velumora/*.h" "${SOURCES}/Velumora/*.cpp")
foreach(file IN LISTS program_files)
    includes_of("${file}" names)
    file(RELATIVE_PATH shown "${SOURCES}" "${file}")
    foreach(name IN LISTS names)
        if(shown MATCHES "^Velumora/Model/")
            if(name MATCHES "^\"Velumora/(App|Views)/")
                list(APPEND broken "${shown}: ${name} is above the model")
            elseif(name MATCHES "^\"Velumora/Audio/" AND NOT name MATCHES "${model_audio_pattern}")
                list(APPEND broken "${shown}: ${name} is inside the engine")
            elseif(name MATCHES "^\"Velumora/Model/ViewModels/" AND NOT shown MATCHES "^Velumora/Model/ViewModels/")
                list(APPEND broken "${shown}: ${name} is a view model above the parts")
            endif()
        elseif(shown MATCHES "^Velumora/Audio/")
            if(name MATCHES "^\"Velumora/(Model|App|Views)/")
                list(APPEND broken "${shown}: ${name} is above the engine")
            endif()
        elseif(shown MATCHES "^Velumora/System/")
            if(name MATCHES "^\"Velumora/Model/" AND NOT name MATCHES "^\"Velumora/Model/Ports/")
                list(APPEND broken "${shown}: ${name} is of the model beyond its ports")
            endif()
        endif()
    endforeach()
    file(STRINGS "${file}" by_name REGEX "invokeMethod\\([^;]*\"|Q_ARG\\(")
    foreach(line IN LISTS by_name)
        string(STRIP "${line}" line)
        string(REPLACE ";" "" line "${line}")
        list(APPEND broken "${shown}: calls by name: ${line}")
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
