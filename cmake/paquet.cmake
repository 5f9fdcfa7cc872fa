# Installation, and the Debian package made from it by CPack (cpack -G DEB in the build folder
# of the release preset, see scripts/paquet).
#
# The program keeps its own files beside its executable: the window module, the example settings
# and the companion extension. On Windows that folder is the installation's bin folder; elsewhere
# it is <prefix>/lib/ludavia, a folder of the program's own (not CMAKE_INSTALL_LIBDIR, which is
# for libraries that others link), and <prefix>/bin/ludavia is a relative link to the program.
include(GNUInstallDirs)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  set(LUDAVIA_DOSSIER_PROGRAMME ${CMAKE_INSTALL_BINDIR})
else()
  set(LUDAVIA_DOSSIER_PROGRAMME lib/ludavia)
endif()

install(TARGETS ludavia RUNTIME DESTINATION ${LUDAVIA_DOSSIER_PROGRAMME})
if(TARGET ludavia_fenetre)
  install(TARGETS ludavia_fenetre LIBRARY DESTINATION ${LUDAVIA_DOSSIER_PROGRAMME})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/config.example.json DESTINATION ${LUDAVIA_DOSSIER_PROGRAMME})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/extension DESTINATION ${LUDAVIA_DOSSIER_PROGRAMME})

if(WIN32)
  return()
endif()

# The command on the PATH. The packaged program finds its folder through /proc/self/exe, which
# names the link's target.
file(RELATIVE_PATH LUDAVIA_CIBLE_LIEN /prefixe/${CMAKE_INSTALL_BINDIR}
  /prefixe/${LUDAVIA_DOSSIER_PROGRAMME}/ludavia)
set(LUDAVIA_LIEN ${PROJECT_BINARY_DIR}/generated/commande/ludavia)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/generated/commande)
file(CREATE_LINK ${LUDAVIA_CIBLE_LIEN} ${LUDAVIA_LIEN} SYMBOLIC)
install(FILES ${LUDAVIA_LIEN} DESTINATION ${CMAKE_INSTALL_BINDIR})

# What a desktop needs besides the program: only a packaged build is installed for the desktop.
if(NOT LUDAVIA_PAQUET)
  return()
endif()

set(PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(PAQUET_GENERE ${PROJECT_BINARY_DIR}/generated/paquet)

# The versions written in the packaging files follow the project's: a new version without its
# changelog entry and AppStream release stops here rather than shipping an older number.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PACKAGING}/changelog ${PACKAGING}/fr.ludavia.Ludavia.metainfo.xml)
file(STRINGS ${PACKAGING}/changelog ligne LIMIT_COUNT 1)
string(REGEX MATCH "^ludavia \\(([^)]+)\\)" _ "${ligne}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog commence par la version « ${CMAKE_MATCH_1} » "
    "au lieu de « ${PROJECT_VERSION} » : ajoutez-y l'entrée de cette version.")
endif()
file(READ ${PACKAGING}/fr.ludavia.Ludavia.metainfo.xml metainfo)
string(REGEX MATCH "<release version=\"([^\"]+)\"" _ "${metainfo}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "La première version de packaging/fr.ludavia.Ludavia.metainfo.xml est "
    "« ${CMAKE_MATCH_1} » au lieu de « ${PROJECT_VERSION} » : ajoutez-y cette version.")
endif()

# The icon's bitmaps are drawn from the SVG; the changelog and the manual page are compressed
# the way Debian wants them (gzip -9n: smallest, without a time stamp).
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(GZIP gzip REQUIRED)
set(FICHIERS_PAQUET)
foreach(taille 48 128 256)
  set(png ${PAQUET_GENERE}/icones/${taille}/ludavia.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PAQUET_GENERE}/icones/${taille}
    COMMAND ${RSVG_CONVERT} -w ${taille} -h ${taille} -o ${png} ${PACKAGING}/ludavia.svg
    DEPENDS ${PACKAGING}/ludavia.svg
    COMMENT "Icône ${taille}×${taille}"
    VERBATIM)
  list(APPEND FICHIERS_PAQUET ${png})
  install(FILES ${png}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${taille}x${taille}/apps)
endforeach()

configure_file(${PACKAGING}/ludavia.1.in ${PAQUET_GENERE}/ludavia.1 @ONLY)
foreach(source ${PACKAGING}/changelog ${PAQUET_GENERE}/ludavia.1)
  get_filename_component(nom ${source} NAME)
  add_custom_command(
    OUTPUT ${PAQUET_GENERE}/${nom}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${PAQUET_GENERE}/compression/${nom}
    COMMAND ${GZIP} -9nf ${PAQUET_GENERE}/compression/${nom}
    COMMAND ${CMAKE_COMMAND} -E rename ${PAQUET_GENERE}/compression/${nom}.gz
            ${PAQUET_GENERE}/${nom}.gz
    DEPENDS ${source}
    COMMENT "Compression de ${nom}"
    VERBATIM)
  list(APPEND FICHIERS_PAQUET ${PAQUET_GENERE}/${nom}.gz)
endforeach()
add_custom_target(ludavia_fichiers_paquet ALL DEPENDS ${FICHIERS_PAQUET})

install(FILES ${PACKAGING}/ludavia.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PACKAGING}/fr.ludavia.Ludavia.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PACKAGING}/ludavia.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PAQUET_GENERE}/ludavia.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PACKAGING}/copyright ${PAQUET_GENERE}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package.
set(LUDAVIA_MAINTENEUR "Équipe Ludavia <paquets@ludavia.fr>" CACHE STRING
  "Responsable du paquet Debian (nom <adresse>)")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ludavia)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT ${LUDAVIA_MAINTENEUR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from what the program and its window module link; the pages use colour
# emoji, and the default browser is opened with xdg-open.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-color-emoji, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "assistant de bureau pour les jeux-concours en ligne")
set(CPACK_PACKAGE_DESCRIPTION [=[
Ludavia récupère la liste partagée des jeux-concours récents, vous aide à
choisir ceux à jouer, puis les ouvre par lots dans Google Chrome, dans la
limite quotidienne que vous fixez pour les concours sur les réseaux sociaux.

Vos décisions, vos participations et vos gains restent sur votre machine :
seule votre clé d'accès est envoyée au serveur de concours. Ludavia
s'utilise dans sa propre fenêtre ; sans affichage graphique, il ouvre ses
pages dans votre navigateur par défaut.

Le paquet fournit aussi l'extension Chrome compagnon, qui pré-remplit les
formulaires de concours.]=])
include(CPack)
