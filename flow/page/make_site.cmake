# Makes the site from the page's build: the page, its script and .wasm, the manifest and its
# icons, and the service worker that keeps them, whose version is the digest of them all; and
# the single page, with the script (and the .wasm inside it) in the page itself.
#
#   cmake -DPAGE=<dir> -DSINGLE=<dir> -DICONS=<dir> -DSOURCES=<dir> -DSITE=<dir>
#         -DSINGLE_PAGE=<file> -P make_site.cmake
file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE})
set(files index.html kuimaru.js kuimaru.wasm manifest.webmanifest kuimaru-192.png kuimaru-512.png)
file(COPY ${SOURCES}/index.html ${SOURCES}/manifest.webmanifest ${PAGE}/kuimaru.js
          ${PAGE}/kuimaru.wasm ${ICONS}/kuimaru-192.png ${ICONS}/kuimaru-512.png
     DESTINATION ${SITE})

set(digests "")
foreach(file IN LISTS files)
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND digests "${digest}\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 KUIMARU_SITE_VERSION)
# The site's folder itself is the page a visitor opens.
set(KUIMARU_SITE_FILES "'./'")
foreach(file IN LISTS files)
  string(APPEND KUIMARU_SITE_FILES ", '${file}'")
endforeach()
configure_file(${SOURCES}/service-worker.js ${SITE}/service-worker.js @ONLY)

# The single page has no manifest, icons or service worker: a page from the disk has no use
# for them.
file(READ ${SOURCES}/index.html page)
file(READ ${SINGLE}/kuimaru.js script)
string(REGEX REPLACE "[^\n]*<!-- site -->\n" "" page "${page}")
string(REPLACE "<script src=\"kuimaru.js\"></script>" "<script>\n${script}</script>" page "${page}")
file(WRITE ${SINGLE_PAGE}.part "${page}")
file(RENAME ${SINGLE_PAGE}.part ${SINGLE_PAGE})
