# qmllint over QML files, as the views' build sees them:
#   cmake -DQMLLINT=<qmllint> -DQML_DIR=<folder of .qml files> -DIMPORT_DIR=<build's module root>
#         -DRESOURCES=<a.qrc|b.qrc> [-DFILE=<one .qml file instead>] -P CheckQmlLint.cmake
# Any warning fails the check (a missing property, method or type, an unresolved import, a bad
# binding…); each is printed.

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
