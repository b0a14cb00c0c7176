# The layers' include rules, checked over a source tree:
#   cmake -DSOURCES=<the Sources folder> -P CheckLayers.cmake
# - A core file (VelumoraCore/) includes only the core, Qt and the C++ standard library.
# - A Platform header outside Platform/Internal/ includes no FFmpeg, PulseAudio or Ogg header:
#   those libraries stay inside the platform layer's .cpp files.
# - Nothing outside Platform/ includes Platform/Internal/.
# - The model (Velumora/Model/) includes nothing of the shell (App/), the views (Views/), the
#   recorder (Recording/) or the system services (System/), and of the engine (Audio/) only its
#   reports, its outputs and its meter.
# - Within the model, only the view models (Model/ViewModels/) include view models: the root, its
#   parts (Model/Parts/), ports and services sit below what the views bind to.
# - A part (Model/Parts/) never includes the root (Model/AppModel.h): it is handed the ports and the
#   sibling parts it uses, and the root joins the parts to each other.
# - The engine (Velumora/Audio/) includes nothing of the layers above it: the model, the shell,
#   the views, the recorder and the system services.
# - The system services (Velumora/System/) include of the model only its ports (Model/Ports/), and
#   nothing of the engine, the shell, the views or the recorder.
# - The views (Velumora/Views/) include the model (the root, its parts, ports, services and view
#   models) and the engine, and nothing of the shell, the system services or the recorder.
# - The recorder (Velumora/Recording/) includes of the model only its ports, of the engine only its
#   decoder, and nothing of the shell, the views or the system services.
# - App/ lies in three folders: Shell/ (the program's windows and commands), Adapters/
#   (the subsystems joined to the model's ports) and SelfTests/ (the command-line self tests).
#   The adapters include nothing of the shell or the self tests; the shell includes of the self
#   tests only their terminal text (ProbeText), with which it echoes the log; the self tests may
#   include the shell and the adapters, whose pieces they try.
# - The platform layer (Platform/) includes only itself and the core: it sits below the program.
# - Every include of our own names its layer ("Velumora/Model/AppModel.h", not "AppModel.h"), in
#   quotes and without "." or ".." in its path: the program's private include path exists for the
#   generated QML registrations, and a bare name resolved through it (<AppModel.h> as much as
#   "AppModel.h") would hide an include that runs up a layer.
# - The desktop widget (VelumoraWidget/) includes nothing of the program (Velumora/), nor the
#   program anything of the widget: the two meet only in the shared folder and on the bus, through
#   the core's records.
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

# Every tail of our own headers' paths ("Velumora/Model/AppModel.h", "Model/AppModel.h",
# "AppModel.h"), which an include in angle brackets could reach through some include path.
foreach(file IN LISTS all_files)
    file(RELATIVE_PATH path "${SOURCES}" "${file}")
    string(REPLACE "/" ";" parts "${path}")
    set(tail "")
    list(REVERSE parts)
    foreach(part IN LISTS parts)
        if(tail STREQUAL "")
            set(tail "${part}")
        else()
            set(tail "${part}/${tail}")
        endif()
        set("own_header_${tail}" 1)
    endforeach()
endforeach()

# Our own headers are named from the Sources folder; the only bare names are moc's own outputs.
foreach(file IN LISTS all_files platform_headers)
    includes_of("${file}" names)
    file(RELATIVE_PATH shown "${SOURCES}" "${file}")
    foreach(name IN LISTS names)
        if(name MATCHES "^\"" AND NOT name MATCHES "^\"(Velumora|VelumoraCore|VelumoraWidget|Platform)/"
           AND NOT name MATCHES "^\"[A-Za-z0-9_]+\\.moc\"$")
            list(APPEND broken "${shown}: ${name} names no layer")
        elseif(name MATCHES "^\"" AND name MATCHES "/\\.\\.?/")
            list(APPEND broken "${shown}: ${name} steps through . or ..")
        elseif(name MATCHES "^<")
            string(REGEX REPLACE "^<(.*)>$" "\\1" bracketed "${name}")
            if(bracketed MATCHES "^(Velumora|VelumoraCore|VelumoraWidget|Platform)/" OR DEFINED "own_header_${bracketed}")
                list(APPEND broken "${shown}: ${name} is our own header in angle brackets")
            endif()
        endif()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES broken)

file(GLOB_RECURSE platform_files "${SOURCES}/Platform/*.h" "${SOURCES}/Platform/*.cpp")
foreach(file IN LISTS platform_files)
    includes_of("${file}" names)
    file(RELATIVE_PATH shown "${SOURCES}" "${file}")
    foreach(name IN LISTS names)
        if(name MATCHES "^\"(Velumora|VelumoraWidget)/")
            list(APPEND broken "${shown}: ${name} is above the platform layer")
        endif()
    endforeach()
endforeach()

set(model_audio_pattern "^\"Velumora/Audio/(RadioEngineReports|OutputDevice|SpectrumMeter)\\.h\"$")
file(GLOB_RECURSE program_files "${SOURCES}/Velumora/*.h" "${SOURCES}/Velumora/*.cpp")
foreach(file IN LISTS program_files)
    includes_of("${file}" names)
    file(RELATIVE_PATH shown "${SOURCES}" "${file}")
    if(shown MATCHES "^Velumora/App/[^/]+$")
        list(APPEND broken "${shown}: lies outside the folders of App")
    endif()
    foreach(name IN LISTS names)
        if(name MATCHES "^\"VelumoraWidget/")
            list(APPEND broken "${shown}: ${name} is of the widget, not the program")
        elseif(shown MATCHES "^Velumora/Model/")
            if(name MATCHES "^\"Velumora/(App|Views|Recording)/")
                list(APPEND broken "${shown}: ${name} is above the model")
            elseif(name MATCHES "^\"Velumora/System/")
                list(APPEND broken "${shown}: ${name} is a system service above the model")
            elseif(name MATCHES "^\"Velumora/Audio/" AND NOT name MATCHES "${model_audio_pattern}")
                list(APPEND broken "${shown}: ${name} is inside the engine")
            elseif(name MATCHES "^\"Velumora/Model/ViewModels/" AND NOT shown MATCHES "^Velumora/Model/ViewModels/")
                list(APPEND broken "${shown}: ${name} is a view model above the parts")
            elseif(name STREQUAL "\"Velumora/Model/AppModel.h\"" AND shown MATCHES "^Velumora/Model/Parts/")
                list(APPEND broken "${shown}: ${name} is the root above the parts")
            endif()
        elseif(shown MATCHES "^Velumora/Audio/")
            if(name MATCHES "^\"Velumora/(Model|App|Views|Recording)/")
                list(APPEND broken "${shown}: ${name} is above the engine")
            elseif(name MATCHES "^\"Velumora/System/")
                list(APPEND broken "${shown}: ${name} is a system service above the engine")
            endif()
        elseif(shown MATCHES "^Velumora/System/")
            if(name MATCHES "^\"Velumora/Model/" AND NOT name MATCHES "^\"Velumora/Model/Ports/")
                list(APPEND broken "${shown}: ${name} is of the model beyond its ports")
            elseif(name MATCHES "^\"Velumora/(App|Views|Recording)/")
                list(APPEND broken "${shown}: ${name} is above the system services")
            elseif(name MATCHES "^\"Velumora/Audio/")
                list(APPEND broken "${shown}: ${name} is of the engine, which the system services do not take")
            endif()
        elseif(shown MATCHES "^Velumora/Views/")
            if(name MATCHES "^\"Velumora/(App|System|Recording)/")
                list(APPEND broken "${shown}: ${name} is above the views or beside them")
            endif()
        elseif(shown MATCHES "^Velumora/App/Adapters/")
            if(name MATCHES "^\"Velumora/App/(Shell|SelfTests)/")
                list(APPEND broken "${shown}: ${name} is of the shell or its self tests above the adapters")
            endif()
        elseif(shown MATCHES "^Velumora/App/Shell/")
            if(name MATCHES "^\"Velumora/App/SelfTests/" AND NOT name STREQUAL "\"Velumora/App/SelfTests/ProbeText.h\"")
                list(APPEND broken "${shown}: ${name} is a self test above the shell")
            endif()
        elseif(shown MATCHES "^Velumora/Recording/")
            if(name MATCHES "^\"Velumora/(App|Views|System)/")
                list(APPEND broken "${shown}: ${name} is above the recorder or beside it")
            elseif(name MATCHES "^\"Velumora/Model/" AND NOT name MATCHES "^\"Velumora/Model/Ports/")
                list(APPEND broken "${shown}: ${name} is of the model beyond what the recorder may take")
            elseif(name MATCHES "^\"Velumora/Audio/" AND NOT name MATCHES "^\"Velumora/Audio/StreamDecoder\\.h\"$")
                list(APPEND broken "${shown}: ${name} is of the engine beyond its decoder")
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

file(GLOB_RECURSE widget_files "${SOURCES}/VelumoraWidget/*.h" "${SOURCES}/VelumoraWidget/*.cpp")
foreach(file IN LISTS widget_files)
    includes_of("${file}" names)
    file(RELATIVE_PATH shown "${SOURCES}" "${file}")
    foreach(name IN LISTS names)
        if(name MATCHES "^\"Velumora/")
            list(APPEND broken "${shown}: ${name} is of the program, not the widget")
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
