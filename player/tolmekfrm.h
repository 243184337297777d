#pragma once
// The main window: three station groups, the embedded player, the title
// strip, the offline notice and the About button, and all their handlers.
#include "forms/controls.h"
#include "media/player.h"
#include "skin/skin.h"
#include "stations.h"
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>

namespace player {

class Aboutfrm;

struct StationGroup {
    GroupId id;
    forms::Frame *frame = nullptr;
    forms::ControlArray<forms::CommandButton> buttons;
    forms::ControlArray<forms::PictureBox> labels;
    int N = 0;
    QString inside, outside; // group animations on the main window
    int hovered = 0;         // element the mouse last moved over; 1 after Load
    int16_t loop = 0;        // counter of the Left stage's loop
};

class TOLMEKfrm : public forms::Form {
    Q_OBJECT
public:
    explicit TOLMEKfrm(const StationTable &table);
    ~TOLMEKfrm() override;

    void Load();
    // The skin, looked for in the working directory.
    static const QString SkinFile;

    // Handlers. The six Click and six MouseMove events of the station
    // arrays arrive with their group.
    void B_Click(StationGroup &group, int Index);
    void Pic_Click(StationGroup &group, int Index);
    void B_MouseMove(StationGroup &group, int Index);
    void Pic_MouseMove(StationGroup &group, int Index);
    void Timer1_Timer();
    void Timer2_Timer();
    void cmdAbout_Click();
    void SKN_MouseDown(skin::SkinObject *Source, skin::SkinMouse Button, int x, int y);

    StationGroup &group(GroupId id) { return groups_[static_cast<size_t>(id)]; }

    // Controls, as the window's layout gives them.
    forms::PictureBox *DisP;
    QTimer Timer2;
    forms::PictureBox *TDPicture;
    forms::Frame *DFrame;
    forms::CommandButton *cmdAbout;
    forms::Frame *TFrame;
    forms::Frame *RFrame;
    QTimer Timer1;
    forms::PictureBox *PMP;
    media::MediaPlayer *WMP;
    skin::Skin SKN;
    forms::Frame *FWMP;
    forms::ImageControl *TD;

    // The connectivity query; main() uses the platform's, tests put their own.
    std::function<int32_t(uint32_t *, uint32_t)> InternetGetConnectedState;

    Aboutfrm *about() const { return about_; }

private:
    void buildGroup(StationGroup &group, forms::Frame *frame);

    const StationTable &table_;
    std::array<StationGroup, 3> groups_;
    Aboutfrm *about_ = nullptr;
    uint32_t connectionFlags_ = 0; // filled by the query, read by nobody
    uint32_t reserved_ = 0;        // never written
};

} // namespace player
