# Desktop integration: launcher entry, icons in every size we ship, AppStream data.
set(IMGPICKER_APP_ID org.imgpicker.ImgPicker)
set(_imgpicker_resources ${PROJECT_SOURCE_DIR}/resources)

install(FILES ${_imgpicker_resources}/${IMGPICKER_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_imgpicker_resources}/${IMGPICKER_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(_size 16 32 48)
  install(FILES ${_imgpicker_resources}/icons/imgpicker-${_size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
          RENAME ${IMGPICKER_APP_ID}.png)
endforeach()
install(FILES ${_imgpicker_resources}/icons/imgpicker.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${IMGPICKER_APP_ID}.svg)
