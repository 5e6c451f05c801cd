# The download service's public keys, built into the launchers' key table.
#
#   -DQUENDREL_SERVICE_KEYS=FILE[;FILE]
#
# Each FILE is a P-256 public key as DER SubjectPublicKeyInfo (openssl pkey -pubout -outform DER),
# absolute or relative to the source folder; two at most, so that a key can be rotated. Without
# any the table stays empty and the launchers ignore the signature of a record. The table's bytes
# go into an include file in the build tree; the image holds the same table either way, so a keyed
# build has the size and the bytes of the release build but for the keys.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(QUENDREL_SERVICE_KEYS "" CACHE STRING
    "The download service's P-256 public keys (DER SubjectPublicKeyInfo files, ;-separated, at most two)")
endif()

# Every P-256 key in that form is these 26 bytes, then the uncompressed point: 04, X, Y.
set(quendrel_spki_kopf "3059301306072a8648ce3d020106082a8648ce3d030107034200")

function(quendrel_schluessel_tabelle ausgabe)
  list(LENGTH QUENDREL_SERVICE_KEYS anzahl)
  if(anzahl GREATER 2)
    message(FATAL_ERROR "QUENDREL_SERVICE_KEYS names ${anzahl} keys; a launcher holds two at most")
  endif()
  set(plaetze "")
  foreach(datei IN LISTS QUENDREL_SERVICE_KEYS)
    cmake_path(ABSOLUTE_PATH datei BASE_DIRECTORY ${CMAKE_SOURCE_DIR})
    if(NOT EXISTS "${datei}" OR IS_DIRECTORY "${datei}")
      message(FATAL_ERROR "QUENDREL_SERVICE_KEYS: ${datei} is no file")
    endif()
    file(SIZE "${datei}" groesse)
    if(NOT groesse EQUAL 91)
      message(FATAL_ERROR "QUENDREL_SERVICE_KEYS: ${datei} is no P-256 public key in DER "
        "SubjectPublicKeyInfo form (${groesse} bytes, not 91)")
    endif()
    file(READ "${datei}" hex HEX)
    string(SUBSTRING "${hex}" 0 52 kopf)
    string(SUBSTRING "${hex}" 52 2 punktArt)
    if(NOT kopf STREQUAL quendrel_spki_kopf OR NOT punktArt STREQUAL "04")
      message(FATAL_ERROR "QUENDREL_SERVICE_KEYS: ${datei} is no P-256 public key in DER "
        "SubjectPublicKeyInfo form with an uncompressed point")
    endif()
    string(SUBSTRING "${hex}" 52 130 punkt)
    string(REGEX REPLACE "(..)" "0x\\1," punkt "${punkt}")
    string(APPEND plaetze "    {${punkt}},\n")
    if(NOT CMAKE_SCRIPT_MODE_FILE)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${datei}")
    endif()
  endforeach()
  # Written only when it changes, so that a new configure run rebuilds nothing.
  file(CONFIGURE OUTPUT "${ausgabe}" CONTENT
    "// Made by the build from QUENDREL_SERVICE_KEYS: the slots of the key table.\n${plaetze}"
    @ONLY)
endfunction()
