# Installs the menu entry pointing at the installed program itself, wherever the prefix is: a
# per-user bin/ is often not on the PATH that the desktop starts programs with.
file(READ "${RECHENFEST_SOURCE_DIR}/assets/de.rechenfest.Rechenfest.desktop" entry)
set(program "${CMAKE_INSTALL_PREFIX}/${RECHENFEST_HOME}/rechenfest")
string(REPLACE "Exec=rechenfest" "Exec=\"${program}\"" entry "${entry}")
set(applications "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications")
file(MAKE_DIRECTORY "${applications}")
file(WRITE "${applications}/de.rechenfest.Rechenfest.desktop" "${entry}")
message(STATUS "Installing: ${applications}/de.rechenfest.Rechenfest.desktop")
