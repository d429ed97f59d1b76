# The test programs link every layer statically; mold, or else lld, links them several
# times faster than the default linker. Without either the default one is used.
include(CheckLinkerFlag)
foreach(linker mold lld)
  check_linker_flag(CXX -fuse-ld=${linker} VANTREL_LINKER_${linker})
  if(VANTREL_LINKER_${linker})
    add_link_options(-fuse-ld=${linker})
    break()
  endif()
endforeach()
