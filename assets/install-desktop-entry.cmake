# Installs the menu entry pointing at the installed program itself, wherever the prefix is: a
# per-user bin/ is often not on the PATH that the desktop starts programs with.
file(READ "${RECHENFEST_SOURCE_DIR}/assets/de.rechenfest.Rechenfest.desktop" entry)
set(program "${CMAKE_INSTALL_PREFIX}/${RECHENFEST_HOME}/rechenfest")
string(REPLACE "Exec=rechenfest" "Exec=\"${program}\"" entry "${entry}")
set(applications "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications")
set(installed "${applications}/de.rechenfest.Rechenfest.desktop")
message(STATUS "Installing: ${installed}")
file(MAKE_DIRECTORY "${applications}")
file(WRITE "${installed}" "${entry}")
file(CHMOD "${installed}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# Written by hand, so listed by hand: what the manifest lists is what an uninstall removes.
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${installed}")
