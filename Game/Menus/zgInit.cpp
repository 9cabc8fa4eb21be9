/*
 * Start scene that warms the texture cache, then hands over to the game menu. Initializate
 * snapshots the renderer's list of textures to preload, draws the logo on black, and shows a tip
 * label that renews itself. It adds a progress gauge sized to the list plus kGaugeLead and starts
 * random music from the "Music" archive. It also names the game menu as the next scene. Each
 * Update caches one texture and moves the gauge, and the scene dies once the counter passes the
 * end of the snapshot. LoadingTip and AddMusicFromArchive are free helpers that the header
 * exposes.
 */
#include "Menus/zgInit.h"

#include "Core/zEngn.h"
#include "Core/zLangUtils.h"
#include "Core/zStrings.h"
#include "Core/zUtils.h"
#include "Menus/zgGameMenu.h"
#include "Platform/zpKeys.h"
#include "Render/zRender.h"
#include "Resources/zSFS.h"
#include "Resources/zTexCache.h"
#include "Sound/zSound.h"
#include "UI/zUI_Controls.h"
#include "UI/zUI_Fonts.h"
#include "UI/zUI_SkinControls.h"

namespace {

// The array size is tied to kTipCount; each entry is a key for ResStr, which looks up the text in
// the language table.
const char16_t* const kTips[TzsInit::kTipCount] = {
    u"Используй карту в КПК, чтобы начать игру с любой из пройденных локаций.",
    u"Даже самые ненужные предметы в сочетании могут дать что-то полезное.",
    u"Нажав правой кнопкой на инвентаре ты сможешь выполнить с ним какие-то особые действия.",
    u"Все полученные повреждения со временем оказывают негативное влияние на здоровье.",
    u"Используй различные сочетания клавиш вверх, вниз, вперед, назад + атака, чтобы делать различные удары.",
    u"Следи за весом рюкзака, чем больше вес, тем медленнее скорость передвижения и герой бысрее устает.",
    u"Экономь патроны и не забывай перезаряжать пистолет.",
    u"Мутанты могут видеть и слышать, используй элемент неожиданности, подкрадывайся к врагу.",
    u"Изучай местность, практически везде можно найти что-то полезное.",
    u"Многие ловушки можно обойти, если немного подумать.",
    u"Каждый мутант имеет свои слабые стороны, используй их.",
    u"Пройдя локацию, не спеши её покидать, рассортируй инвентарь, прими лекарства.",
    u"Используй закладку Диалоги в КПК, если вдруг пропустил какую-то реплику.",
    u"Когда открыт рюкзак в нижней его части отображаются предметы которые можно подобрать.",
    u"Будь осторожен - вода в мире после конца света отравлена радиацией.",
    u"Удерживайте кнопку Shift чтобы подсветить в локации предметы которые можно подобрать.",
};

constexpr char16_t kLogo[] = u"Misc:Logo\\logo.jpg#PC";

}  // namespace

// There is no bounds check: aIndex must be 0..kTipCount-1.
TzString LoadingTip(int aIndex) { return ResStr(kTips[aIndex]); }

void AddMusicFromArchive(const TzString& aArchiveName) {
  // Without an engine or a sound manager, nothing is added.
  if (!gEngine || !gSoundManager) return;
  TzSFSLoader_Item* archive = gEngine->SFS().LoadSFS(aArchiveName);
  if (!archive || !archive->SFSReader()) return;
  for (const auto& member : archive->SFSReader()->Files()) {
    const TzString& name = member.Key;
    // The extension is compared case-insensitively. "Track.MP3" matches and is queued as
    // "Music:Track.MP3", while names shorter than four characters are skipped.
    if (name.size() >= 4 && LowerCase(std::u16string_view(name).substr(name.size() - 4)) == u".mp3")
      gSoundManager->AddToPlayList(aArchiveName + u":" + name);
  }
}

void TzsInit::Initializate() {
  TzStdScene::Initializate();
  fCounter = 0;
  // The list as the earlier runs left it; what this scene loads joins it for the next run.
  if (gRender) {
    const auto& names = gRender->InitialCacheTextures();
    // This takes a copy, so the loop bound in Update stays fixed while each CacheImage adds names
    // to the renderer's live list.
    fTextures.assign(names.begin(), names.end());
  }
  if (FPSLabel()) FPSLabel()->Hide();
  UI()->SetDrawCursor(false);
  mUseEffectsForUILayer = false;

  // A black rectangle fills the viewport, and the logo keeps its aspect on top of it.
  Sprites_Main()->NewRect({0, 0, 0, 1}, 0, 0, kSizeViewPort, kSizeViewPort, 0);
  Sprites_Main()->NewImage(kLogo, TzString(), 0, 0, kSizeViewPort, kSizeKeepAspect, 0);

  const float height = UI()->Size().Y;
  fLoadingText = TzUI_Object::Create<TzUI_Label>(UI()->MainModality());
  // The label is 40 units tall, sits between 150 and 110 above the bottom, and stays anchored
  // there when the UI resizes.
  fLoadingText->SetBounds({0, height - 150, 1100, height - 110});
  fLoadingText->SetAnchors(SetOf16({akBottom}));
  fLoadingText->SetAlignment(taCenter);
  fLoadingText->SetColor({1, 1, 1, 1});
  fLoadingText->Font().SetName(u"Tahoma");
  fLoadingText->Font().SetHeight(14);
  fLoadingText->SetWordBreak(true);
  // The first tip shows at once; after that, each call schedules the next one.
  ShowRandomTip();

  fProgressGauge = TzUI_Object::Create<TzUI_Gauge>(UI()->MainModality());
  fProgressGauge->SetBounds({0, height - 90, 300, height - 74});
  fProgressGauge->SetAnchors(SetOf16({akBottom}));
  // For example, with 80 textures the maximum is 100, and the first frame already shows 21.
  fProgressGauge->SetMaxValue(static_cast<float>(fTextures.size() + kGaugeLead));
  fProgressGauge->ProgressText()->Hide();

  if (gSoundManager) {
    gSoundManager->SetMusicRandom(true);
    AddMusicFromArchive(u"Music");
    gSoundManager->PlayMusic(TzString());
  }
  // This is set before any Update, so the scene that the Die in Update ends is followed by the
  // game menu.
  SetNextScene(SceneClassOf<TzsGameMenu>());
}

void TzsInit::Update(float aTimeDelta) {
  TzStdScene::Update(aTimeDelta);
  // Once the scene has died, later frames do nothing more.
  if (IsDead()) return;
  // An empty snapshot ends the scene on the first Update.
  if (static_cast<size_t>(fCounter) >= fTextures.size()) {
    Die();
    return;
  }
  // The +1 makes the last texture fill the gauge: with fCounter at size-1, progress is
  // kGaugeLead+size, which equals the maximum.
  fProgressGauge->SetProgress(static_cast<float>(kGaugeLead + fCounter + 1));
  const TzString& name = fTextures[static_cast<size_t>(fCounter)];
  // Shift skips what the cache already holds: the start is quicker, the first use slower.
  const bool skip = zpIsKeyDown(VK_SHIFT) && gRender->TextureCache() && gRender->TextureCache()->TextureCached(name);
  if (!skip) {
    CacheImage(name);
    ClearImagesCache();
  }
  ++fCounter;
}

void TzsInit::ShowRandomTip() {
  // The generator is reseeded on every change, so the same tip can come up twice in a row.
  Randomize();
  fLoadingText->SetText(LoadingTip(static_cast<int>(Random(kTipCount))));
  // Each call schedules the next, so the tip changes every kTipInterval seconds for as long as the
  // scene runs.
  AddTimeEvent(kTipInterval, [this] { ShowRandomTip(); });
}
