# What `cmake --install` puts where: the program and its desktop widget, their desktop entries (which also claims the
# velumora:// scheme), its AppStream description and its icon in the hicolor theme.

include(GNUInstallDirs)

set(VELUMORA_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/Desktop)
set(VELUMORA_APP_ID org.velumora.Velumora)
set(VELUMORA_ICON_SIZES 16 22 24 32 48 64 128 256 512)

# The PNG sizes are drawn from the scalable icon at build time.
add_executable(velumora-render-icon ${VELUMORA_DESKTOP_DIR}/RenderIcon.cpp)
target_link_libraries(velumora-render-icon PRIVATE Qt6::Gui Qt6::Svg)
velumora_warnings(velumora-render-icon)

set(icon_folder ${PROJECT_BINARY_DIR}/Desktop/icons/hicolor)
set(icon_files)
foreach(size IN LISTS VELUMORA_ICON_SIZES)
    list(APPEND icon_files ${icon_folder}/${size}x${size}/apps/${VELUMORA_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
    # A sanitizer build's leak report is no reason to fail drawing an icon.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
        $<TARGET_FILE:velumora-render-icon> ${VELUMORA_DESKTOP_DIR}/${VELUMORA_APP_ID}.svg ${icon_folder} ${VELUMORA_ICON_SIZES}
    DEPENDS velumora-render-icon ${VELUMORA_DESKTOP_DIR}/${VELUMORA_APP_ID}.svg
    COMMENT "Drawing the program's icon in its PNG sizes"
    VERBATIM)
add_custom_target(velumora-icons ALL DEPENDS ${icon_files})

if(TARGET velumora)
    install(TARGETS velumora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The desktop widget, beside the program it starts.
if(TARGET velumora-widget)
    install(TARGETS velumora-widget RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${VELUMORA_DESKTOP_DIR}/${VELUMORA_APP_ID}.Widget.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VELUMORA_DESKTOP_DIR}/${VELUMORA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VELUMORA_DESKTOP_DIR}/${VELUMORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VELUMORA_DESKTOP_DIR}/${VELUMORA_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS VELUMORA_ICON_SIZES)
    install(FILES ${icon_folder}/${size}x${size}/apps/${VELUMORA_APP_ID}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The install test installs the build it belongs to, so all of it must be built first.
if(TARGET DesktopFilesPeerTests)
    add_dependencies(DesktopFilesPeerTests velumora-icons)
    if(TARGET velumora)
        add_dependencies(DesktopFilesPeerTests velumora)
    endif()
    if(TARGET velumora-widget)
        add_dependencies(DesktopFilesPeerTests velumora-widget)
    endif()
endif()
