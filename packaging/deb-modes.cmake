# Run by cpack (CPACK_PRE_BUILD_SCRIPTS and CPACK_POST_BUILD_SCRIPTS): the
# .deb holds the same modes, and so the same bytes, whatever the umask of
# whoever packs it.
#
# Before packing: every folder of the staging area rwxr-xr-x. The install
# sets those it makes, but cpack makes the prefix's own (./usr/) itself, and
# under umask 077 it was rwx------: installed, /usr would not have changed,
# but the package would say so, and its bytes differed from a umask 022 one.
#
# After packing: the three members of the .deb's ar archive (debian-binary,
# control.tar.gz, data.tar.gz) are written with the umask's modes (0600 under
# 077); dpkg ignores them, but the bytes differ. Each header's mode field is
# set to 100644, as under umask 022.
if(NOT DEFINED CPACK_PACKAGE_FILES)
  file(GLOB_RECURSE folders LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
  foreach(path "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" ${folders})
    if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
      file(CHMOD "${path}" DIRECTORY_PERMISSIONS
        OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
  return()
endif()

foreach(deb ${CPACK_PACKAGE_FILES})
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${deb}" total)
  set(at 8)   # after "!<arch>\n"
  while(at LESS total)
    # name 16, date 12, owner 6, group 6, mode 8, size 10, "`\n"
    file(READ "${deb}" header OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 size)
    string(STRIP "${size}" size)
    if(NOT size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${deb}: no ar member header at byte ${at}")
    endif()
    math(EXPR mode_at "${at} + 40")
    execute_process(COMMAND sh -c "printf '100644  ' | dd of=\"$0\" bs=1 seek=\"$1\" conv=notrunc status=none"
      "${deb}" ${mode_at} COMMAND_ERROR_IS_FATAL ANY)
    # Each member starts on an even byte.
    math(EXPR at "${at} + 60 + ${size} + (${size} % 2)")
  endwhile()
endforeach()
