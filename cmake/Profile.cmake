# Deployment configuration, compiled into core/configuration/build_config.hpp.
#
# Two profiles:
#   demo        the bundled demo web application on loopback (default; what `run`
#               and the tests use): 127.0.0.1 is the web application, 127.0.0.2 an
#               identity provider, 127.0.0.3 a foreign site.
#   production  the product's HTTPS hosts, which must be given at configure time.
set(QUENDRA_PROFILE "demo" CACHE STRING "Configuration profile: demo or production")
set_property(CACHE QUENDRA_PROFILE PROPERTY STRINGS demo production)

set(QUENDRA_APP_ID "com.quendra.Desktop" CACHE STRING "Application identifier (reverse-domain form)")
set(QUENDRA_BUILD_NUMBER "1" CACHE STRING "Build number shown beside the version")

# The identity providers whose sign-in pages open in a native pop-up window.
set(_quendra_oauth_hosts
  login.microsoftonline.com login.live.com accounts.google.com zoom.us
  login.xero.com authorize.xero.com account.docusign.com account-d.docusign.com
  app.pandadoc.com)

if(QUENDRA_PROFILE STREQUAL "demo")
  set(QUENDRA_DEMO_PORT "8470" CACHE STRING "Port of the bundled demo web application")
  set(_origin "http://127.0.0.1:${QUENDRA_DEMO_PORT}")
  set(QUENDRA_ADVISER_HOST "127.0.0.1")
  set(QUENDRA_ADVISER_ORIGIN "${_origin}")
  set(QUENDRA_DOWNLOADS_ORIGIN "${_origin}")
  # The demo serves its API on its own origin, and no other origin counts as the API's.
  set(QUENDRA_API_ORIGIN "${_origin}")
  set(QUENDRA_API_HOST_DOMAIN "")
  set(QUENDRA_INTERNAL_HOST_SUFFIXES "127.0.0.1;localhost")
  # The demo's identity provider stands in for the first provider.
  list(REMOVE_AT _quendra_oauth_hosts 0)
  set(QUENDRA_OAUTH_POPUP_HOST_SUFFIXES "127.0.0.2;${_quendra_oauth_hosts}")
elseif(QUENDRA_PROFILE STREQUAL "production")
  set(QUENDRA_ADVISER_HOST "" CACHE STRING "Host name of the web application")
  set(QUENDRA_DOWNLOADS_HOST "" CACHE STRING "Host name of the downloads site")
  set(QUENDRA_PORTAL_DOMAIN "" CACHE STRING "Registrable domain of the companion client portal")
  foreach(_var QUENDRA_ADVISER_HOST QUENDRA_DOWNLOADS_HOST QUENDRA_PORTAL_DOMAIN)
    if(NOT ${_var})
      message(FATAL_ERROR "The production profile needs -D${_var}=...")
    endif()
    string(TOLOWER "${${_var}}" ${_var})
  endforeach()
  # The registrable domain: the host without its first label. (REGEX REPLACE would
  # strip every label: CMake re-anchors "^" after each match.)
  if(NOT QUENDRA_ADVISER_HOST MATCHES "^[^.]+\\.(.+\\..+)$")
    message(FATAL_ERROR "QUENDRA_ADVISER_HOST must be a host under the product's domain")
  endif()
  set(_app_domain "${CMAKE_MATCH_1}")
  set(QUENDRA_ADVISER_ORIGIN "https://${QUENDRA_ADVISER_HOST}")
  set(QUENDRA_DOWNLOADS_ORIGIN "https://${QUENDRA_DOWNLOADS_HOST}")
  # API hosts are "api…" hosts under the product's own domain.
  set(QUENDRA_API_HOST "" CACHE STRING "Host name of the default API origin (default: api.<product domain>)")
  set(_api_host "${QUENDRA_API_HOST}")
  if(NOT _api_host)
    set(_api_host "api.${_app_domain}")
  endif()
  string(TOLOWER "${_api_host}" _api_host)
  if(NOT _api_host MATCHES "^api[a-z0-9-]*\\.(.*)$" OR NOT CMAKE_MATCH_1 STREQUAL _app_domain)
    message(FATAL_ERROR "QUENDRA_API_HOST must be an api… host directly under ${_app_domain}")
  endif()
  set(QUENDRA_API_ORIGIN "https://${_api_host}")
  set(QUENDRA_API_HOST_DOMAIN "${_app_domain}")
  set(QUENDRA_INTERNAL_HOST_SUFFIXES "${_app_domain};${QUENDRA_PORTAL_DOMAIN}")
  set(QUENDRA_OAUTH_POPUP_HOST_SUFFIXES "${_quendra_oauth_hosts}")
else()
  message(FATAL_ERROR "QUENDRA_PROFILE must be demo or production, not '${QUENDRA_PROFILE}'")
endif()

# Update bundles install only when signed with the secret half of this Ed25519 key (Base64
# of its 32 bytes). The demo's test key signs the demo server's bundles when it is started
# with --update-signing-key demo/update-test-signing-key; a production build names the
# maker's release key, and without one it has no updater.
if(QUENDRA_PROFILE STREQUAL "demo")
  set(_update_key_default "OwgSSDNCkFSSvIm3KvqgwHpUoEnyR8W5GiR+kGejJ0I=")
else()
  set(_update_key_default "")
endif()
set(QUENDRA_UPDATE_PUBLIC_KEY "${_update_key_default}" CACHE STRING
  "Base64 Ed25519 public key that update bundles must be signed with")
string(LENGTH "${QUENDRA_UPDATE_PUBLIC_KEY}" _update_key_length)
if(QUENDRA_UPDATE_PUBLIC_KEY AND (NOT QUENDRA_UPDATE_PUBLIC_KEY MATCHES "^[A-Za-z0-9+/]+=$"
                                  OR NOT _update_key_length EQUAL 44))
  message(FATAL_ERROR "QUENDRA_UPDATE_PUBLIC_KEY must be the Base64 of a 32-byte Ed25519 key")
endif()
if(NOT QUENDRA_UPDATE_PUBLIC_KEY)
  message(WARNING "No QUENDRA_UPDATE_PUBLIC_KEY: this build will not update itself")
endif()

# Lists become C++ initialiser text: "a", "b", ...
function(quendra_cxx_string_list out list)
  set(_text "")
  foreach(_item IN LISTS list)
    string(APPEND _text "\"${_item}\", ")
  endforeach()
  set(${out} "${_text}" PARENT_SCOPE)
endfunction()
quendra_cxx_string_list(QUENDRA_INTERNAL_HOST_SUFFIXES_CXX "${QUENDRA_INTERNAL_HOST_SUFFIXES}")
quendra_cxx_string_list(QUENDRA_OAUTH_POPUP_HOST_SUFFIXES_CXX "${QUENDRA_OAUTH_POPUP_HOST_SUFFIXES}")
message(STATUS "Quendra profile: ${QUENDRA_PROFILE} (${QUENDRA_ADVISER_ORIGIN})")
