// What a page asks of the person in front of it: files to upload, alerts and
// questions, and the camera or microphone. Each request is answered exactly once.
#include "app/browser/web_engine_view.hpp"

namespace quendra {
namespace {

// Answers the engine's request on drop when the caller never did, so every request
// is answered exactly once.
template <typename Request>
struct PendingRequest {
    Request* request;
    void (*answerDefault)(Request*);
    bool answered = false;

    PendingRequest(Request* r, void (*fallback)(Request*))
        : request(static_cast<Request*>(g_object_ref(r))), answerDefault(fallback) {}
    ~PendingRequest() {
        if (!answered) answerDefault(request);
        g_object_unref(request);
    }
    // True the first time only.
    bool claim() {
        if (answered) return false;
        answered = true;
        return true;
    }
};

}  // namespace

gboolean WebEngineView::handleRunFileChooser(WebKitWebView*, WebKitFileChooserRequest* request,
                                             gpointer self) {
    auto* view = static_cast<WebEngineView*>(self);
    if (!view->onOpenPanel) return FALSE;
    OpenPanelRequest panel;
    panel.allowsMultipleSelection = webkit_file_chooser_request_get_select_multiple(request);
    // The engine offers no folder-selection request; pages pick files.
    panel.allowsDirectories = false;
    auto pending = std::make_shared<PendingRequest<WebKitFileChooserRequest>>(
        request, webkit_file_chooser_request_cancel);
    view->onOpenPanel(panel, [pending](std::optional<std::vector<std::filesystem::path>> files) {
        if (!pending->claim()) return;
        if (!files || files->empty()) {
            webkit_file_chooser_request_cancel(pending->request);
            return;
        }
        std::vector<std::string> paths;
        for (const auto& file : *files) paths.push_back(file.string());
        std::vector<const char*> list;
        for (const auto& path : paths) list.push_back(path.c_str());
        list.push_back(nullptr);
        webkit_file_chooser_request_select_files(pending->request, list.data());
    });
    return TRUE;
}

namespace {

struct PendingDialog {
    WebKitScriptDialog* dialog;
    bool answered = false;
    explicit PendingDialog(WebKitScriptDialog* d) : dialog(webkit_script_dialog_ref(d)) {}
    ~PendingDialog() {
        if (!answered) webkit_script_dialog_close(dialog);
        webkit_script_dialog_unref(dialog);
    }
};

}  // namespace

gboolean WebEngineView::handleScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog,
                                           gpointer self) {
    auto* view = static_cast<WebEngineView*>(self);
    ScriptDialogRequest request;
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
        case WEBKIT_SCRIPT_DIALOG_ALERT:
            request.kind = ScriptDialogRequest::Kind::alert;
            break;
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
            request.kind = ScriptDialogRequest::Kind::confirm;
            break;
        case WEBKIT_SCRIPT_DIALOG_PROMPT:
            request.kind = ScriptDialogRequest::Kind::prompt;
            request.defaultText = webkit_script_dialog_prompt_get_default_text(dialog);
            break;
        default:
            return FALSE;
    }
    if (!view->onScriptDialog) return FALSE;
    request.message = webkit_script_dialog_get_message(dialog);
    // Closing the dialog resumes the page; a dropped answer closes it with the defaults.
    auto pending = std::make_shared<PendingDialog>(dialog);
    const auto kind = request.kind;
    view->onScriptDialog(request, [pending, kind](ScriptDialogReply reply) {
        if (pending->answered) return;
        pending->answered = true;
        if (kind == ScriptDialogRequest::Kind::confirm) {
            webkit_script_dialog_confirm_set_confirmed(pending->dialog, reply.confirmed);
        } else if (kind == ScriptDialogRequest::Kind::prompt && reply.confirmed && reply.text) {
            webkit_script_dialog_prompt_set_text(pending->dialog, reply.text->c_str());
        }
        webkit_script_dialog_close(pending->dialog);
    });
    return TRUE;
}

gboolean WebEngineView::handlePermissionRequest(WebKitWebView*, WebKitPermissionRequest* request,
                                                gpointer self) {
    auto* view = static_cast<WebEngineView*>(self);
    if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) || !view->onMediaPermission) return FALSE;
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    MediaPermissionRequest info;
    info.isForMicrophone = webkit_user_media_permission_is_for_audio_device(media);
    info.isForCamera = webkit_user_media_permission_is_for_video_device(media);
    // The engine does not name the requesting frame; media capture is only delegated to
    // frames the top page allows, so the top page's host stands for the request.
    if (auto page = view->url()) info.originHost = page->host();
    auto pending = std::make_shared<PendingRequest<WebKitPermissionRequest>>(
        request, webkit_permission_request_deny);
    view->onMediaPermission(info, [pending](bool granted) {
        if (!pending->claim()) return;
        if (granted) {
            webkit_permission_request_allow(pending->request);
        } else {
            webkit_permission_request_deny(pending->request);
        }
    });
    return TRUE;
}

}  // namespace quendra
