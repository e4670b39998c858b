# Makes the page's shell for Emscripten: web/page/page.html with its
# stylesheet and its bundled script put in place of the tags that name
# them, so that the page stays one self-contained file.
#
#   cmake -DPAGE=page.html -DSTYLE=page.css -DSCRIPT=page.js [-DLICENSES=FILE] -DOUT=shell.html
#         -P inline_page.cmake
#
# LICENSES, the licences of the libraries compiled into the page, goes in
# place of the comment that names them, as a text the reader can open.
file(READ "${PAGE}" page)
file(READ "${STYLE}" style)
file(READ "${SCRIPT}" script)
set(style_tag "<link rel=\"stylesheet\" href=\"page.css\">")
set(script_tag "<script src=\"page.mjs\" type=\"module\"></script>")
foreach(tag IN ITEMS style_tag script_tag)
  string(FIND "${page}" "${${tag}}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} has no ${${tag}}")
  endif()
endforeach()
# Inside the page's own elements these would end them early.
string(FIND "${style}" "</style" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "${STYLE} holds </style")
endif()
string(FIND "${script}" "</script" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "${SCRIPT} holds </script")
endif()
set(licenses_tag "<!-- the licences of the libraries compiled in -->")
if(LICENSES)
  file(READ "${LICENSES}" licenses)
  # As text of the page; a brace escaped too, for Emscripten's {{{ }}}.
  string(REPLACE "&" "&amp;" licenses "${licenses}")
  string(REPLACE "<" "&lt;" licenses "${licenses}")
  string(REPLACE ">" "&gt;" licenses "${licenses}")
  string(REPLACE "{" "&#123;" licenses "${licenses}")
  string(REPLACE "${licenses_tag}"
         "<details><summary>使っているライブラリーのライセンス <span lang=\"en\">Licences of the libraries in this page</span></summary><pre lang=\"en\">${licenses}</pre></details>"
         page "${page}")
endif()
string(REPLACE "${style_tag}" "<style>\n${style}</style>" page "${page}")
string(REPLACE "${script_tag}" "<script>\n${script}</script>" page "${page}")
file(WRITE "${OUT}" "${page}")
