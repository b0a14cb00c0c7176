# qmllint over QML files, as the views' build sees them:
#   cmake -DQMLLINT=<qmllint> -DQML_DIR=<folder of .qml files> -DIMPORT_DIR=<build's module root>
#         -DRESOURCES=<a.qrc|b.qrc> [-DFILE=<one .qml file instead>] -P CheckQmlLint.cmake
# Any warning fails the check (a missing property, method or type, an unresolved import, a bad
# binding…); each is printed. So does a plain Qt Quick Controls button, menu item, tab, switch or
# row anywhere but in the module's own App<Type>.qml: Qt 6.4's own answer assistive technology's
# press action without doing anything, the App types do what a click does.

foreach(name IN ITEMS QMLLINT IMPORT_DIR RESOURCES)
    if(NOT ${name})
        message(FATAL_ERROR "${name} is not set")
    endif()
endforeach()

if(FILE)
    set(files "${FILE}")
else()
    file(GLOB files "${QML_DIR}/*.qml")
endif()
if(NOT files)
    message(FATAL_ERROR "no QML files in ${QML_DIR}")
endif()
list(SORT files)
string(REPLACE "|" ";" resources "${RESOURCES}")
set(resource_arguments "")
foreach(resource IN LISTS resources)
    list(APPEND resource_arguments --resource "${resource}")
endforeach()

set(plain_types "Button|ToolButton|RoundButton|DelayButton|MenuItem|TabButton|Switch|CheckBox|RadioButton|ItemDelegate")
set(plain_uses "")
foreach(file IN LISTS files)
    file(READ "${file}" text)
    get_filename_component(file_name "${file}" NAME)
    # A type's name at the start of a line, after a property or a component's name, then "{".
    string(REGEX MATCHALL "(^|\n)[ \t]*([A-Za-z.]+:[ \t]*|component [A-Za-z]+:[ \t]*)?(${plain_types})[ \t]*\\{" found "${text}")
    foreach(use IN LISTS found)
        string(REGEX MATCH "(${plain_types})[ \t]*[{]$" type "${use}")
        set(type "${CMAKE_MATCH_1}")
        if(NOT file_name STREQUAL "App${type}.qml")
            list(APPEND plain_uses "${file_name} uses a plain ${type}, which ignores the accessible press action: use App${type}")
        endif()
    endforeach()
endforeach()
if(plain_uses)
    list(JOIN plain_uses "\n" shown)
    message("${shown}")
    message(FATAL_ERROR "qmllint: plain controls in the views")
endif()

execute_process(
    COMMAND "${QMLLINT}" -I "${IMPORT_DIR}" ${resource_arguments} ${files}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
string(REGEX MATCHALL "Warning: [^\n]*" warnings "${output}")
list(LENGTH warnings count)
if(count GREATER 0 OR NOT result EQUAL 0)
    message("${output}")
    message(FATAL_ERROR "qmllint: ${count} warnings (exit code ${result})")
endif()
list(LENGTH files checked)
message(STATUS "qmllint: ${checked} files, no warnings")
