# Run by CPack (CPACK_PRE_BUILD_SCRIPTS, set in cmake/package.cmake) on the
# staging folder of the Debian package, after the install and before the
# package is made: adds /usr/share/doc/zyn/copyright and changelog.gz and
# compresses the manual page, as Debian's policy asks of a package and a
# plain install does not need.
#
# Every folder is 0755 and every file 0644, or 0755 where its owner may run
# it, whatever the builder's umask made of them.
#
# The two documents are the Debian source package's own, from debian/
# (dpkg-buildpackage makes the same package of it).
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}")
file(COPY_FILE "${CPACK_ZYN_SOURCE_DIR}/debian/copyright" "${doc}/copyright")
file(COPY_FILE "${CPACK_ZYN_SOURCE_DIR}/debian/changelog" "${doc}/changelog")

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
