/*
 * Defines the medicine rows and effects and the shared TzMedicine behaviour that all seven
 * medicine classes reuse through their Effect(). Used, a medicine plays its effect's sounds in
 * order and applies itself as an influence. On each AcceptInfluence tick, the hero's listed
 * damages change by rate times frame time. The carrier's health then rises if the effect heals
 * always or one of those damages is still above 0. The status starts at ten seconds, and the base
 * influence step runs at the end of every tick.
 */
#include "Items/zgItems_Medicines.h"

namespace {
// Written into the status at initialization.
constexpr float kActingSeconds = 10;
constexpr TzInventoryItemUsageModes kMedicineModes = kModesUseThrowDrop;
}  // namespace

const TzItemRow kMedKit01Row{u"Аптечка", ikMedicines, 0.5f, kMedicineModes, uiUse, 1.3f,
                             u"Автомобильная аптечка первой помощи,\r\n"
                             u"тут есть все, чтобы разобраться с различными\r\n"
                             u"механическими повреждениями и кровотечениями."};
const TzItemRow kBandage01Row{u"Марлевый бинт", ikMedicines, 0.05f, kMedicineModes, uiUse, 1.3f,
                              u"Этот марлевый медецинский бинт\r\nпоможет остановить кровотечение."};
const TzItemRow kAntiChemical01Row{u"Антитоксин", ikMedicines, 0.05f, kMedicineModes, uiUse, 1.3f,
                                   u"Антитоксин широкого спектра действия - очищает\r\n"
                                   u"кровь от различных токсинов. Незаменимая\r\n"
                                   u"вещь при химических отравлениях."};
const TzItemRow kAntibiotics01Row{u"Антибиотики широкого спектра", ikMedicines, 0.05f, kMedicineModes, uiUse, 1.3f,
                                  u"Усиливает сопротивляемость организма\r\nразличным биологическим заражениям."};
const TzItemRow kAntiRad01Row{u"Капсулы \"Рад-офф\"", ikMedicines, 0.05f, kMedicineModes, uiUse, 1.3f,
                              u"Эксперементальный препарат, стимулирующий\r\nвыведение радионуклидов из организма."};
const TzItemRow kRegenGel01Row{u"Гель \"Спасатель\"", ikMedicines, 0.04f, kMedicineModes, uiUse, 1.3f,
                               u"Регенерирующий гель - для ускорения\r\n"
                               u"заживления ожегов, царапин и воспалений кожи."};
const TzItemRow kStimulator01Row{u"Эпинефрин", ikMedicines, 0.05f, kMedicineModes, uiUse, 1.3f,
                                 u"Синтетический гормон адреналин.\r\nЦель употребления - энергостимулятор!"};

// Acting the full 10 s, the kit lowers each of the six damages by 0.2 in total and adds 10 health,
// whether or not any damage remains.
const TzMedicineEffect kMedKitEffect{{{dtMechanical, -0.02f},
                                      {dtBleeding, -0.02f},
                                      {dtBurns, -0.02f},
                                      {dtChemical, -0.02f},
                                      {dtRadiactivity, -0.02f},
                                      {dtBiological, -0.02f}},
                                     1,
                                     true,
                                     {}};
// The bandage adds health only while mechanical or bleeding damage is above 0; over 10 s bleeding
// drops by 0.5 and mechanical by 0.1.
const TzMedicineEffect kBandageEffect{{{dtMechanical, -0.01f}, {dtBleeding, -0.05f}}, 1, false, {}};
const TzMedicineEffect kAntiChemicalEffect{{{dtChemical, -0.06f}}, 1, false, {}};
const TzMedicineEffect kAntibioticsEffect{{{dtBiological, -0.06f}}, 1, false, {u"Sounds:Items\\Injection.wav"}};
const TzMedicineEffect kAntiRadEffect{{{dtRadiactivity, -0.06f}}, 1, false, {}};
const TzMedicineEffect kRegenGelEffect{{{dtBurns, -0.06f}}, 1, false, {}};
// The only effect with a health rate of 3, always applied; its two sounds play one after the other
// in the listed order.
const TzMedicineEffect kStimulatorEffect{
    {{dtTiredness, -0.06f}}, 3, true, {u"Sounds:Items\\Adrenalin.wav", u"Sounds:Items\\Injection.wav"}};

void TzMedicine::Initialize() {
  TzInventoryItem::Initialize();
  // Set after the base Initialize so the base value is overwritten.
  fStatus = kActingSeconds;
}

void TzMedicine::DoUse() {
  // An empty Sounds list plays nothing, and the influence still starts.
  for (const char16_t* sound : Effect().Sounds) PlayAtCarrier(sound);
  ApplyAsInfluence();
}

void TzMedicine::AcceptInfluence(float aDeltaTime) {
  TzShadowEntity* carrier = Carrier();
  TzItemCarrier* hero = CarrierHero();
  // Without a carrier or hero the effect is skipped, but the base influence step below still runs.
  if (carrier && hero) {
    const TzMedicineEffect& effect = Effect();
    bool heal = effect.HealAlways;
    // Rates are negative, so each damage is lowered; for a bandage at a delta of 0.02 s, bleeding
    // changes by -0.001.
    for (const auto& [type, perSecond] : effect.Damages) hero->DoDamage(type, perSecond * aDeltaTime);
    // Read after this frame's change.
    for (const auto& [type, perSecond] : effect.Damages) heal = heal || hero->Damage(type) > 0;
    // The product is computed in float and widened to long double; for the stimulator at a delta
    // of 0.5 s, health rises by 1.5.
    if (heal) carrier->SetHealth(carrier->Health() + static_cast<long double>(effect.Health * aDeltaTime));
  }
  TzInventoryItem::AcceptInfluence(aDeltaTime);
}

void RegisterMedicineItems() {
  RegisterInventoryItem<TzII_MedKit_01>();
  RegisterInventoryItem<TzII_Bandage_01>();
  RegisterInventoryItem<TzII_AntiChemical_01>();
  RegisterInventoryItem<TzII_Antibiotics_01>();
  RegisterInventoryItem<TzII_AntiRad_01>();
  RegisterInventoryItem<TzII_RegenGel_01>();
  RegisterInventoryItem<TzII_Stimulator_01>();
}
