# The key table alone, as the configure step makes it (cmake -P, for the refusals' test):
#   cmake -DQUENDREL_SERVICE_KEYS=LIST -DAUSGABE=FILE -P tabelle.cmake
# Relative paths are taken from the current folder here, from the source folder in a build.
set(CMAKE_SOURCE_DIR ${CMAKE_CURRENT_BINARY_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/service-keys.cmake)
quendrel_schluessel_tabelle(${AUSGABE})
