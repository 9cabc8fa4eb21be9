/*
 * Defines the rows of ten miscellaneous items and the one behaviour among them. Their modes
 * differ: the bricks, bottle and bone can be thrown or dropped, the paper can be dropped or zoomed
 * with zoom as the default, and the rest can only be dropped. The rag, dragged onto exactly the
 * empty bottle, combines with it into the bottle-with-rag weapon item; any other target goes to
 * the base item. RegisterMiscItems registers all ten classes.
 */
#include "Items/zgItems_Misc.h"

#include "Items/zgItems_Weapons.h"

const TzItemRow kBrick01Row{u"Кирпич", ikOther, 2.2f, kModesThrowDrop, uiThrow, 1.2f,
                            u"Видимо, часть какого-то здания,\r\nтаких сейчас много кругом.\r\n"
                            u"Им можно неплохо кому-то заехать."};
// Reuses the first brick's description pointer and differs only in weight. This row must stay
// below kBrick01Row, because dynamic initialization within one file follows definition order.
const TzItemRow kBrick02Row{u"Кирпич", ikOther, 2.3f, kModesThrowDrop, uiThrow, 1.2f, kBrick01Row.Description};
const TzItemRow kBottle01Row{u"Пустая бутылка", ikOther, 0.16f, kModesThrowDrop, uiThrow, 1.2f,
                             u"Старая бутылка из-под вина.\r\nМожно попробовать из нее что-то сделать."};
const TzItemRow kBone01Row{u"Кость", ikOther, 0.2f, kModesThrowDrop, uiThrow, 1.2f,
                           u"Бедренная человеческая кость, в некоторых местах\r\n"
                           u"на ней еще осталось немного человечины."};
// The only row here whose default mode is zoom; the item is otherwise only droppable.
const TzItemRow kPaper01Row{u"Листок с цифрами", ikOther, 0.01f, kModesDrop | UsageModeBit(uiZoom), uiZoom, 1.2f,
                            u"Потрепанный листок бумаги с какими-то\r\nцифрами, возможно паролем."};
const TzItemRow kStone01Row{u"Камень", ikOther, 0.5f, kModesDrop, uiDrop, 1.2f,
                            u"Кусок гранита.\r\nВозможно, часть облицовки какого-то здания."};
const TzItemRow kStone02Row{u"Камень", ikOther, 0.6f, kModesDrop, uiDrop, 1.2f,
                            u"Кусок кремния.\r\nСложно определить историю его происхождения."};
const TzItemRow kBook01Row{u"Книга", ikOther, 0.75f, kModesDrop, uiDrop, 1.2f,
                           u"Книга – старая потрепанная книга.\r\nПорою лучшее оружие, потому что в знаниях сила."};
const TzItemRow kRag01Row{u"Тряпка", ikOther, 0.2f, kModesDrop, uiDrop, 1.2f,
                          u"Потрепанный постапокалиптической жизнью\r\n"
                          u"кусок материи, некогда бывший частью одежды."};
const TzItemRow kBoard01Row{u"Обломок доски", ikOther, 0.3f, kModesDrop, uiDrop, 1.2f,
                            u"Трухлявый и мокрый кусок сосновой доски.\r\nС виду бесполезная вещь."};

bool TzII_Rag_01::CanApplyTo(TzInventoryItem* aItem) {
  // Only an exact bottle is accepted here; a subclass of it falls through to the base check.
  return InventoryItemClass<TzII_Bottle_01>().IsExactly(aItem) || TzInventoryItem::CanApplyTo(aItem);
}

void TzII_Rag_01::DoApplyTo(TzInventoryItem* aItem) {
  if (!InventoryItemClass<TzII_Bottle_01>().IsExactly(aItem)) return TzInventoryItem::DoApplyTo(aItem);
  // This is the first step of the cocktail chain: rag on bottle, then gasoline on the result, then
  // the lighter throws the finished cocktail.
  CombineInto(aItem, InventoryItemClass<TzII_Molotov_02>());
}

void RegisterMiscItems() {
  RegisterInventoryItem<TzII_Brick_01>();
  RegisterInventoryItem<TzII_Brick_02>();
  RegisterInventoryItem<TzII_Bottle_01>();
  RegisterInventoryItem<TzII_Bone_01>();
  RegisterInventoryItem<TzII_Paper_01>();
  RegisterInventoryItem<TzII_Stone_01>();
  RegisterInventoryItem<TzII_Stone_02>();
  RegisterInventoryItem<TzII_Book_01>();
  RegisterInventoryItem<TzII_Rag_01>();
  RegisterInventoryItem<TzII_Board_01>();
}
