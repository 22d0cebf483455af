#include "core/security/biometry_kind.hpp"

namespace quendra::biometry_kind {

std::string_view displayName(BiometryKind kind) {
    switch (kind) {
        case BiometryKind::touchID:
            return "Touch ID";
        case BiometryKind::opticID:
            return "Optic ID";
        case BiometryKind::faceID:
            return "Face ID";
        case BiometryKind::passcodeOnly:
            return "Mac Password";
    }
    return {};
}

std::string_view sfSymbolName(BiometryKind kind) {
    switch (kind) {
        case BiometryKind::touchID:
            return "touchid";
        case BiometryKind::opticID:
            return "opticid";
        case BiometryKind::faceID:
            return "faceid";
        case BiometryKind::passcodeOnly:
            return "lock.shield";
    }
    return {};
}

}  // namespace quendra::biometry_kind
