# Run by CPack (CPACK_PRE_BUILD_SCRIPTS, set in cmake/package.cmake) on the
# staging folder of the Debian package, after the install and before the
# package is made: adds /usr/share/doc/zyn/copyright and changelog.gz and
# compresses the manual page, as Debian's policy asks of a package and a
# plain install does not need.
#
# Every folder is 0755 and every file 0644, or 0755 where its owner may run
# it, whatever the builder's umask made of them.
#
# The changelog's entry is dated by the last commit of the source (or
# SOURCE_DATE_EPOCH when set), so one commit gives the same text.
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}")
file(COPY_FILE "${CPACK_ZYN_SOURCE_DIR}/dist/debian/copyright" "${doc}/copyright")

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_ZYN_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
  if(rc EQUAL 0 AND epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  endif()
endif()
string(TIMESTAMP ZYN_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(READ "${CPACK_ZYN_SOURCE_DIR}/dist/debian/changelog.in" text)
string(CONFIGURE "${text}" text @ONLY)
file(WRITE "${doc}/changelog" "${text}")

# gzip -9n: best compression, no name or time stamp in the header, as
# Debian's tools compress documentation.
set(man "${root}/${CPACK_ZYN_MANDIR}/man6/zyn.6")
foreach(f "${doc}/changelog" "${man}")
  execute_process(COMMAND gzip -9nf "${f}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip -9n ${f} failed")
  endif()
endforeach()

# u=rwX,go=rX: folders and what its owner may run 0755, the rest 0644.
execute_process(COMMAND chmod -R u=rwX,go=rX "${CPACK_TEMPORARY_DIRECTORY}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "chmod -R ${CPACK_TEMPORARY_DIRECTORY} failed")
endif()
