# What a Linux desktop needs to offer the program: a desktop entry, AppStream
# metadata and the icon, as SVG and as PNG renditions made from it here; and
# the rendition the program gives its own windows, QUARZEL_WINDOW_ICON: raw
# pixels of four bytes (red, green, blue, alpha), QUARZEL_WINDOW_ICON_SIZE square.
# The PNG files carry no time of their making, so every build makes the same bytes.
include(GNUInstallDirs)
set(data ${CMAKE_CURRENT_SOURCE_DIR}/data)
install(FILES ${data}/${QUARZEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${data}/${QUARZEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${data}/${QUARZEL_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

find_program(QUARZEL_IMAGEMAGICK NAMES magick convert REQUIRED)
set(renditions)
foreach(size 48 128 256)
  set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/${QUARZEL_APP_ID}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory icons/${size}x${size}
    COMMAND ${QUARZEL_IMAGEMAGICK} -background none ${data}/${QUARZEL_APP_ID}.svg
            -resize ${size}x${size} -depth 8 -define png:exclude-chunks=date,time ${png}
    DEPENDS ${data}/${QUARZEL_APP_ID}.svg
    COMMENT "Rendering the ${size}x${size} icon"
    VERBATIM)
  list(APPEND renditions ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(quarzel_icons ALL DEPENDS ${renditions})

set(QUARZEL_WINDOW_ICON_SIZE 48)
set(QUARZEL_WINDOW_ICON ${CMAKE_CURRENT_BINARY_DIR}/icons/window-icon.rgba)
add_custom_command(
  OUTPUT ${QUARZEL_WINDOW_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory icons
  COMMAND ${QUARZEL_IMAGEMAGICK} -background none ${data}/${QUARZEL_APP_ID}.svg
          -resize ${QUARZEL_WINDOW_ICON_SIZE}x${QUARZEL_WINDOW_ICON_SIZE} -gravity center
          -extent ${QUARZEL_WINDOW_ICON_SIZE}x${QUARZEL_WINDOW_ICON_SIZE} -depth 8 rgba:${QUARZEL_WINDOW_ICON}
  DEPENDS ${data}/${QUARZEL_APP_ID}.svg
  COMMENT "Rendering the window icon"
  VERBATIM)
