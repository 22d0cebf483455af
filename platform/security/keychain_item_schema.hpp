#pragma once

#include <libsecret/secret.h>

#include <string>

namespace quendra {

// The attributes of the saved-login item. The schema is named after the store's service,
// so items of other programs never match; the name must outlive the schema.
inline SecretSchema keychainItemSchema(const std::string& service,
                                       SecretSchemaFlags flags = SECRET_SCHEMA_NONE) {
    return SecretSchema{service.c_str(),
                        flags,
                        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                         {"description", SECRET_SCHEMA_ATTRIBUTE_STRING},
                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                        0,
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr};
}

}  // namespace quendra
