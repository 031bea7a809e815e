# A man page from what a built program says to --help (--version's second line, Qt's version,
# has no place in it), with the sections of an include file; the help's "Exit status:" block becomes the page's EXIT STATUS section instead of
# a part of OPTIONS. The date is SOURCE_DATE_EPOCH's, so two builds give the same page.
# usage: cmake -DHELP2MAN=... -DGZIP=... -DPROGRAM=... -DVERSION=... -DNAME=... -DINCLUDE=... -DOUTPUT=<page.1>
#   -DSOURCE_DATE_EPOCH=... -P ManPage.cmake
set(ENV{SOURCE_DATE_EPOCH} ${SOURCE_DATE_EPOCH})
execute_process(COMMAND ${HELP2MAN} --no-info --name ${NAME} --version-string ${VERSION} --include ${INCLUDE} --output ${OUTPUT} ${PROGRAM}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man ${PROGRAM} failed: ${status}")
endif()
file(READ ${OUTPUT} page)
string(FIND "${page}" ".SS \"Exit status:\"\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PROGRAM} --help has no \"Exit status:\" block")
endif()
string(REPLACE ".SS \"Exit status:\"\n" ".SH \"EXIT STATUS\"\n" page "${page}")
file(WRITE ${OUTPUT} "${page}")
execute_process(COMMAND ${GZIP} --best --no-name --force ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip ${OUTPUT} failed: ${status}")
endif()
