# KELSIT_SANITIZE is passed to -fsanitize= for every target. Undefined behaviour
# aborts instead of printing and going on, so a test that hits it fails.
if(KELSIT_SANITIZE)
  # -O1 -g1 builds in about half the time of -O2 -g, and the reports still name
  # each frame's function, file and line.
  add_compile_options(-fsanitize=${KELSIT_SANITIZE} -fno-omit-frame-pointer -O1 -g1)
  add_link_options(-fsanitize=${KELSIT_SANITIZE})
  if(KELSIT_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()
