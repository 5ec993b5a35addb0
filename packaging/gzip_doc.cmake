# cmake -DGZIP=<gzip> -DIN=<file> -DOUT=<file.gz> -P gzip_doc.cmake
# Compresses IN into OUT as Debian keeps its documents: most compression,
# no name or time stamp in the header, so that the same text gives the same
# bytes. OUT is written only whole.
execute_process(COMMAND ${GZIP} -9 -n -c ${IN} OUTPUT_FILE ${OUT}.part RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUT}.part)
  message(FATAL_ERROR "gzip could not compress ${IN}: ${status}")
endif()
file(RENAME ${OUT}.part ${OUT})
