/*
 * Builds the controls settings page. It gives every input command from icUp up to
 * kInputCommandCount a label, a key field and a pad-button field, laid out in two columns. The
 * defaults button reloads the input's defaults and copies them into the fields. SavePage writes
 * every field back, syncs the key map and saves the input to its file; with no input target, both
 * do nothing.
 */
#include "Menus/zgSettings_Controls.h"

#include "Core/zLangUtils.h"
#include "Theme/zgTheme.h"
#include "UI/zUI_Controls.h"

namespace {

// The first column holds the movement and action commands, the second the slots and volume.
constexpr int kFirstColumnCount = icPDA;

}  // namespace

void TzsControlsSettingsWindow::DoCreate() {
  TzgSettingsPage::DoCreate();
  TzInput* input = SettingsTargets().Input;
  auto* defaults = TzUI_Object::Create<TzUI_Button>(this);
  defaults->SetBounds(370, 540, 180, 40);
  defaults->SetCaption(ResStr(u"Стандартные"));
  defaults->SetOnClick([this](void* aSender) { DefaultsClick(aSender); });
  for (int c = icUp; c < kInputCommandCount; ++c) {
    const auto command = static_cast<TzInputCommand>(c);
    const bool first = c <= kFirstColumnCount;
    // Rows are 30 apart from a top of 60, and the second column starts again at 60 with icPDA+1.
    const float top = 60 + 30.0f * static_cast<float>(first ? c - icUp : c - kFirstColumnCount - 1);
    // The command names are shown as the settings file has them.
    auto* label = TzUI_Object::Create<TzUI_Label>(this);
    label->SetBounds(first ? 70 : 350, top, 100, 25);
    label->SetText(TzInput::CommandName(command));
    auto* field = TzUI_Object::Create<TzUI_HotKeyInput>(this);
    field->SetBounds(first ? 170 : 450, top, 100, 25);
    // With no input target, the key field is left unset and the pad field shows the command's
    // default button.
    if (input) field->SetKey(input->mCommandsMap[command]);
    fCommands[command] = field;
    // The pad's button in the gap before the next column.
    auto* pad = TzUI_Object::Create<TzUI_PadButtonInput>(this);
    pad->SetBounds(first ? 272 : 552, top, 70, 25);
    pad->SetButton(input ? input->mPadMap[command] : TzInput::DefaultPadButton(command));
    fPadButtons[command] = pad;
  }
}

void TzsControlsSettingsWindow::DefaultsClick(void*) {
  TzInput* input = SettingsTargets().Input;
  if (!input) return;
  // This resets the live input at once, not only what the fields show.
  input->LoadDefaults();
  for (int c = icUp; c < kInputCommandCount; ++c) {
    fCommands[c]->SetKey(input->mCommandsMap[c]);
    fPadButtons[c]->SetButton(input->mPadMap[c]);
  }
}

void TzsControlsSettingsWindow::SavePage() {
  TzInput* input = SettingsTargets().Input;
  if (!input) return;
  for (int c = icUp; c < kInputCommandCount; ++c) {
    input->mCommandsMap[c] = fCommands[c]->Key();
    input->mPadMap[c] = fPadButtons[c]->Button();
  }
  // The key map is synced only after every command has been written, and then saved.
  input->SyncKeysMap();
  input->SaveToFile();
}
