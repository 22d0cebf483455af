#pragma once

#include <gtkmm.h>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/widgets/appearance_observer.hpp"
#include "app/widgets/audio_level_bar_view.hpp"
#include "app/widgets/qd_floating_select_field.hpp"
#include "app/widgets/qd_floating_text_field.hpp"
#include "app/widgets/qd_pill_button.hpp"
#include "app/widgets/qd_tab_switch_view.hpp"
#include "core/configuration/desktop_words.hpp"
#include "core/meeting/desktop_lookup_option.hpp"
#include "core/meeting/desktop_meeting_upload_result.hpp"
#include "core/meeting/meeting_drawer_presentation.hpp"
#include "core/meeting/meeting_drawer_selection.hpp"
#include "core/meeting/meeting_drawer_upload_status.hpp"
#include "core/meeting/meeting_recorder_state.hpp"
#include "core/meeting/transcript_cue.hpp"
#include "core/meeting/transcript_document.hpp"
#include "core/speech/meeting_capture_mode.hpp"
#include "core/speech/meeting_speaker.hpp"

namespace quendra {

// The Meeting Recorder & Notepad panel at the right edge of a browser window. It holds no
// recording logic: it shows what it is told and reports what the Adviser does through the
// on... callbacks (a callback left empty makes its control do nothing). Main thread only.
class MeetingDrawerView : public Gtk::Box {
  public:
    MeetingDrawerView();
    ~MeetingDrawerView() override;

    // Everything the recorder's state decides. `wordCount` is the live count while recording
    // or paused; a finished state shows its record's own duration and word count instead of
    // `elapsedSeconds` and `wordCount`. A title or notes text the Adviser is editing is left
    // as typed.
    void render(const MeetingRecorderState& state, double elapsedSeconds, const std::string& title,
                MeetingCaptureMode mode, const std::string& adviserNotes,
                const std::string& localeLabel, std::size_t wordCount);
    // Shows the cues by start time and each speaker's partial text, then scrolls to the end.
    // Only what changed since the last call is redrawn.
    void renderTranscript(const std::vector<TranscriptCue>& cues,
                          const std::map<MeetingSpeaker, std::string>& partials);
    // None or an empty text hides the notice.
    void showNotice(const std::optional<std::string>& text, bool showSettingsButton);

    void setClientOptions(std::vector<DesktopClientGroupOption> options,
                          const std::optional<std::string>& activeClientGroupId);
    void setTemplateOptions(std::vector<DesktopFileNoteTemplateOption> options);
    // Chooses the page's client unless the Adviser picked one by hand.
    void followActiveClientGroup(const std::string& id);

    void setUploadInProgress(bool inProgress);
    void setUploadSucceeded(const DesktopMeetingUploadResult& result);
    void showUploadError(const std::string& message);
    // Back to ready for a send; the Adviser's own client pick survives unless asked.
    void resetUploadState(bool clearManualClientOverride);

    // 0 = "Your Notes", 1 = "Live Transcript"; other indexes are ignored.
    void selectTab(int index);

    QDFloatingSelectField& clientSelect() { return clientSelect_; }
    QDFloatingSelectField& templateSelect() { return templateSelect_; }
    AudioLevelBarView& adviserMeter() { return adviserMeter_; }
    AudioLevelBarView& clientMeter() { return clientMeter_; }

    std::function<void(const std::string& title, MeetingCaptureMode mode)> onStartTapped;
    std::function<void(MeetingCaptureMode mode)> onModeChanged;
    std::function<void()> onPauseToggleTapped;
    std::function<void()> onStopTapped;
    std::function<void()> onCollapseTapped;
    std::function<void()> onCloseTapped;
    std::function<void(const std::optional<std::string>& clientGroupId,
                       const std::optional<std::string>& templateId, bool consentConfirmed)>
        onSendToQuendraTapped;
    std::function<void(const DesktopMeetingUploadResult& result)> onOpenUploadedNoteTapped;
    std::function<void(const std::string& text)> onCopyFollowUpEmailTapped;
    std::function<void()> onCopyTapped;
    std::function<void()> onSaveVttTapped;
    std::function<void()> onSaveMdTapped;
    std::function<void()> onNewMeetingTapped;
    std::function<void(const std::string& text)> onNotesChanged;
    std::function<void(const std::string& text)> onTitleChanged;
    // The Adviser opened a Client or Template list that is still empty.
    std::function<void()> onRequestLookupRefresh;

  private:
    void buildHeader();
    void buildControlsCard();
    void buildNotesCard();
    void buildExportCard();
    void wireFields();
    void createTranscriptTags();
    void applyAppearance(bool dark);

    void rebuildClientOptions();
    void rebuildTemplateOptions();
    void updateSendControls();
    void updateNotesPanes();
    void scheduleScrollToEnd();
    void showUploadStatus(const MeetingDrawerUploadStatus& status);
    std::string notesText() const;

    void handleStart();
    MeetingCaptureMode selectedMode() const;
    void handleSendToQuendra();
    void handleOpenUploadedNote();
    void handleCopyFollowUpEmail();
    void handleNew();
    void openAudioSettings();

    MeetingDrawerSelection selection_;
    bool isUploading_ = false;
    std::optional<DesktopMeetingUploadResult> lastUploadResult_;
    // What the last render showed of the recorder's state.
    std::optional<MeetingDrawerPresentation> shownLook_;
    TranscriptDocument transcriptDocument_;
    std::map<TranscriptDocument::Style, Glib::RefPtr<Gtk::TextTag>> transcriptTags_;
    // The last update asked for the end of the transcript to be shown.
    bool followsTranscriptEnd_ = false;
    sigc::connection pendingScroll_;
    // Set while the notes are replaced from outside, which is no edit of the Adviser's.
    bool settingNotes_ = false;

    Gtk::Box hairline_;
    Gtk::ScrolledWindow contentScroll_;
    Gtk::Box content_{Gtk::Orientation::VERTICAL, 12};

    Gtk::Box header_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Box headerDot_;
    Gtk::Label statusLabel_{"Meeting notes"};
    Gtk::Box headerSpacer_;
    Gtk::Button collapseButton_;
    Gtk::Button closeButton_;

    Gtk::Box controlsCard_{Gtk::Orientation::VERTICAL, 10};
    QDFloatingTextField titleField_{"Meeting title", ""};
    QDFloatingSelectField clientSelect_{"Client", true, "Search clients\u2026"};
    QDFloatingSelectField templateSelect_{"Template", true, "Search templates\u2026"};
    QDTabSwitchView modeSwitch_{{"Online (Mic + Audio)", "In-Person (Mic)"}};
    Gtk::Box consentBanner_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Image consentIcon_;
    Gtk::Label consentLabel_{"Remind your client this meeting is being transcribed."};
    Gtk::Box noticeBanner_{Gtk::Orientation::VERTICAL, 8};
    Gtk::Label noticeLabel_;
    QDPillButton noticeSettingsButton_{"Open " + std::string(DesktopWords::soundSettings),
                                       QDPillButton::Variant::secondary, std::nullopt, 12};
    Gtk::Box metersRow_{Gtk::Orientation::HORIZONTAL, 12};
    Gtk::Box adviserMeterGroup_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Label youLabel_{"Adviser"};
    AudioLevelBarView adviserMeter_;
    Gtk::Box clientMeterGroup_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Label meetLabel_{"Client"};
    AudioLevelBarView clientMeter_;
    Gtk::Box buttonsRow_{Gtk::Orientation::HORIZONTAL, 8};
    QDPillButton startButton_{"Start Recording", QDPillButton::Variant::primary,
                              std::string("record.circle"), 13.5};
    QDPillButton pauseButton_{"Pause", QDPillButton::Variant::secondary, std::nullopt, 13};
    QDPillButton stopButton_{"Stop", QDPillButton::Variant::danger, std::nullopt, 13};
    Gtk::Label localeBadge_{"On-device transcription \u00b7 raw audio never saved"};

    Gtk::Box notesCard_{Gtk::Orientation::VERTICAL, 10};
    QDTabSwitchView tabSwitch_{{"Your Notes", "Live Transcript"}};
    Gtk::Overlay notesPane_;
    Gtk::ScrolledWindow notesScroll_;
    Gtk::TextView notesTextView_;
    Gtk::Label notesPlaceholder_;
    Gtk::ScrolledWindow transcriptScroll_;
    Gtk::TextView transcriptTextView_;

    Gtk::Box exportCard_{Gtk::Orientation::VERTICAL, 8};
    Gtk::CheckButton consentCheckbox_;
    Gtk::Label consentCheckboxLabel_{"Client consented to transcription for their file note"};
    QDPillButton sendButton_{"Send to Meetings Inbox", QDPillButton::Variant::primary,
                             std::string("paperplane.fill"), 13};
    Gtk::Label uploadStatusLabel_;
    Gtk::Box postUploadRow_{Gtk::Orientation::HORIZONTAL, 8};
    QDPillButton openNoteButton_{"Open Draft File Note", QDPillButton::Variant::primary,
                                 std::string("doc.text"), 12};
    QDPillButton copyEmailButton_{"Copy Follow-Up Email", QDPillButton::Variant::secondary,
                                  std::string("envelope"), 12};
    Gtk::Box exportRow_{Gtk::Orientation::HORIZONTAL, 6};
    QDPillButton copyButton_{"Copy All", QDPillButton::Variant::secondary, std::nullopt, 11.5};
    QDPillButton saveVttButton_{"Save .vtt", QDPillButton::Variant::secondary, std::nullopt, 11.5};
    QDPillButton saveMdButton_{"Save .md", QDPillButton::Variant::secondary, std::nullopt, 11.5};
    QDPillButton newMeetingButton_{"New", QDPillButton::Variant::secondary, std::nullopt, 11.5};

    AppearanceObserver appearance_;
};

}  // namespace quendra
