find_program(CCACHE_PROGRAM ccache)
find_program(VANTREL_ENV_PROGRAM env)
if(CCACHE_PROGRAM AND VANTREL_ENV_PROGRAM)
  # ccache reads its settings at each compile, so they go on the launcher's command line:
  # the environment of this configure run never reaches the build. Precompiled headers
  # only hit the cache with this sloppiness; the base folder keeps the paths of the checkout
  # out of what ccache compares.
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${VANTREL_ENV_PROGRAM}
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" ${CCACHE_PROGRAM})
endif()
