/*
 * Holds the fixed table of banter phrases and answers two questions about it: what a category is
 * called on screen, and whether an id belongs to a known phrase. The table is the one source. The
 * id check builds its lookup set from it on first use, so a row added there is accepted without a
 * second list to keep in step. Both are function-local statics that are built once and then only
 * read, and no call has to come before another.
 */
#include "application/guandan/guandan_banter_phrases.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace vantrel {

// Maps each category to a fixed Chinese word through a switch, independent of the phrase table. A
// new category needs a case here as well as an entry in guandanBanterCategories, because neither
// is derived from the other.
QString guandanBanterCategoryLabel(GuandanBanterCategory category)
{
    // There is no default branch, so a compiler that checks enum switches can point out a category
    // left without a label.
    switch (category) {
    case GuandanBanterCategory::slow:
        return u"催牌"_s;
    case GuandanBanterCategory::partner:
        return u"对家"_s;
    case GuandanBanterCategory::bomb:
        return u"炸弹"_s;
    case GuandanBanterCategory::tribute:
        return u"进贡"_s;
    case GuandanBanterCategory::lowCount:
        return u"报牌"_s;
    case GuandanBanterCategory::win:
        return u"赢牌"_s;
    case GuandanBanterCategory::lose:
        return u"输牌"_s;
    }
    // Reached only by a value outside the seven enumerators, such as an integer cast to the enum;
    // the caller then gets a null QString, which also counts as empty.
    return {};
}

// Builds the list on the first call and hands out the same object from then on, so callers can
// keep the reference or pointers to its rows while the program runs.
const QList<GuandanBanterPhrase> &guandanBanterPhrases()
{
    // Each row is id, text, category. The category field decides the group, not the id's prefix:
    // "slow_bomb_permit" is a slow phrase and "anti_tribute_reborn" a tribute one. An id is also
    // what travels in events and names the voice file, so renaming one means renaming its
    // recording, and a device that still has the earlier table will not recognise the new id. New
    // text needs a new recording too, since the voice speaks it.
    static const QList<GuandanBanterPhrase> phrases = {
        {u"slow_turtle"_s, u"别慢吞吞的，跟个乌龟一样。"_s, GuandanBanterCategory::slow},
        {u"slow_card_counseling"_s, u"你这不是思考，你这是在给牌做心理咨询。"_s,
         GuandanBanterCategory::slow},
        {u"slow_cards_wrinkled"_s, u"别慢吞吞的，牌都快等出皱纹了。"_s,
         GuandanBanterCategory::slow},
        {u"slow_hand_retired"_s, u"你再想一会儿，我这把牌都能退休了。"_s,
         GuandanBanterCategory::slow},
        {u"slow_audience_mode"_s, u"出张牌吧，别把我们打成观众。"_s, GuandanBanterCategory::slow},
        {u"slow_bomb_permit"_s, u"你这节奏，像在审批炸弹发射许可。"_s, GuandanBanterCategory::slow},
        {u"slow_cards_talk"_s, u"你是不是在等牌自己开口告诉你怎么出？"_s,
         GuandanBanterCategory::slow},
        {u"slow_abacus_smoking"_s, u"快点吧，你算盘都快冒烟了。"_s, GuandanBanterCategory::slow},
        {u"partner_undercover"_s, u"对家，你是我方卧底还是对面亲戚？"_s,
         GuandanBanterCategory::partner},
        {u"partner_road_dug"_s, u"我给你铺路，你直接把路挖了。"_s, GuandanBanterCategory::partner},
        {u"partner_strangers"_s, u"你这个配合，主打一个互相不认识。"_s,
         GuandanBanterCategory::partner},
        {u"partner_funeral"_s, u"我以为你在救我，结果你在给我办后事。"_s,
         GuandanBanterCategory::partner},
        {u"partner_newly_seated"_s, u"咱俩这默契，像刚拼桌的。"_s, GuandanBanterCategory::partner},
        {u"partner_what_thinking"_s, u"你别看我，我也想知道你刚才怎么想的。"_s,
         GuandanBanterCategory::partner},
        {u"partner_tactics"_s, u"我打小牌是战术，你打小牌像随缘。"_s,
         GuandanBanterCategory::partner},
        {u"partner_lone_fight"_s, u"你这牌一出，我突然理解了孤军奋战。"_s,
         GuandanBanterCategory::partner},
        {u"bomb_firepower"_s, u"别动，我这里有点火力。"_s, GuandanBanterCategory::bomb},
        {u"bomb_low_profile"_s, u"本来想低调，奈何牌不允许。"_s, GuandanBanterCategory::bomb},
        {u"bomb_table_work"_s, u"不好意思，牌桌临时施工，炸一下。"_s, GuandanBanterCategory::bomb},
        {u"bomb_speaks"_s, u"我不说话，是因为炸弹替我发言。"_s, GuandanBanterCategory::bomb},
        {u"bomb_sign_here"_s, u"刚才谁声音最大？来，签收一下。"_s, GuandanBanterCategory::bomb},
        {u"bomb_emotion_fail"_s, u"这不是炸弹，这是情绪管理失败。"_s, GuandanBanterCategory::bomb},
        {u"bomb_cards_only"_s, u"别怕，我只炸牌，不炸感情。"_s, GuandanBanterCategory::bomb},
        {u"bomb_wakeup"_s, u"我这一炸，主要是给大家提提神。"_s, GuandanBanterCategory::bomb},
        {u"tribute_rules_hurt"_s, u"进贡吧，规矩是规矩，心痛是心痛。"_s,
         GuandanBanterCategory::tribute},
        {u"tribute_sincere"_s, u"你这贡进得很有诚意，下次别进了。"_s,
         GuandanBanterCategory::tribute},
        {u"anti_tribute_reborn"_s, u"抗贡成功，今天牌桌上我重新做人。"_s,
         GuandanBanterCategory::tribute},
        {u"tribute_tears"_s, u"你进的这张牌，我收下；你的眼泪，我理解。"_s,
         GuandanBanterCategory::tribute},
        {u"tribute_no_shake"_s, u"贡牌的时候别抖，显得我们很残忍。"_s,
         GuandanBanterCategory::tribute},
        {u"tribute_hope_delivery"_s, u"这哪是进贡，这是把希望快递给我。"_s,
         GuandanBanterCategory::tribute},
        {u"anti_tribute_spine"_s, u"抗贡了？行，今天你有点骨气。"_s,
         GuandanBanterCategory::tribute},
        {u"tribute_more_sad"_s, u"贡完别急着难过，后面还有更难过的。"_s,
         GuandanBanterCategory::tribute},
        {u"low_count_clear"_s, u"你几张？别骗我，我现在记性突然很好。"_s,
         GuandanBanterCategory::lowCount},
        {u"low_count_six_protect"_s, u"六张是吧？进入重点保护对象名单。"_s,
         GuandanBanterCategory::lowCount},
        {u"low_count_many_cards"_s, u"你少牌了不起啊？我牌多，我有安全感。"_s,
         GuandanBanterCategory::lowCount},
        {u"low_count_temperament"_s, u"别得意，最后几张最容易暴露气质。"_s,
         GuandanBanterCategory::lowCount},
        {u"low_count_panic"_s, u"你牌少，我心慌；你牌多，我也心慌。"_s,
         GuandanBanterCategory::lowCount},
        {u"low_count_leaving"_s, u"你这是快走了？给我们留点尊严。"_s,
         GuandanBanterCategory::lowCount},
        {u"low_count_report_clear"_s, u"报数清楚点，别搞神秘主义。"_s,
         GuandanBanterCategory::lowCount},
        {u"low_count_one_card"_s, u"你剩一张还笑？我们三个人很没有面子。"_s,
         GuandanBanterCategory::lowCount},
        {u"win_cards_obedient"_s, u"不好意思，这把不是我强，是牌太懂事。"_s,
         GuandanBanterCategory::win},
        {u"win_advance_exit"_s, u"我先走一步，你们慢慢感受人生。"_s, GuandanBanterCategory::win},
        {u"win_just_enough"_s, u"今天手气一般，也就刚好够赢。"_s, GuandanBanterCategory::win},
        {u"win_early_off"_s, u"我这不叫赢，叫提前下班。"_s, GuandanBanterCategory::win},
        {u"win_opponent_help"_s, u"低调低调，主要是对面配合得好。"_s, GuandanBanterCategory::win},
        {u"win_luck"_s, u"这一局说明：努力有用，运气更有用。"_s, GuandanBanterCategory::win},
        {u"win_clap_control"_s, u"我赢得很克制，已经没有站起来鼓掌了。"_s,
         GuandanBanterCategory::win},
        {u"win_friendship"_s, u"牌局结束，友谊暂时保留。"_s, GuandanBanterCategory::win},
        {u"lose_suspense"_s, u"这把不是输，是给大家制造悬念。"_s, GuandanBanterCategory::lose},
        {u"lose_big_plan"_s, u"我在下一盘大棋，只是你们没看懂。"_s, GuandanBanterCategory::lose},
        {u"lose_dealer"_s, u"牌不好不怪我，怪发牌的太有想法。"_s, GuandanBanterCategory::lose},
        {u"lose_companionship"_s, u"今天主打陪伴，不主打胜负。"_s, GuandanBanterCategory::lose},
        {u"lose_layered"_s, u"我输得很有层次，你们赢得太直接。"_s, GuandanBanterCategory::lose},
        {u"lose_strategic_bottom"_s, u"这叫战略性垫底，懂的人自然懂。"_s,
         GuandanBanterCategory::lose},
        {u"lose_test_character"_s, u"我不是不会打，我是在测试你们人品。"_s,
         GuandanBanterCategory::lose},
        {u"lose_make_you_happy"_s, u"先让你们高兴一把，免得牌桌气氛太紧张。"_s,
         GuandanBanterCategory::lose},
    };
    // Returned by reference, so repeated calls neither copy nor rebuild the rows.
    return phrases;
}

// Tests membership by exact, case-sensitive comparison without trimming: "slow_turtle" passes,
// while "Slow_Turtle" and "slow_turtle " do not. An empty id fails because no row has one.
bool isGuandanBanterPhraseId(const QString &phraseId)
{
    // The lambda runs once, on the first call, and calls guandanBanterPhrases(), which builds the
    // table first if nothing has asked for it yet. Later calls cost one hash lookup instead of a
    // walk over the rows.
    static const QSet<QString> ids = [] {
        QSet<QString> all;
        for (const GuandanBanterPhrase &phrase : guandanBanterPhrases())
            all.insert(phrase.id);
        // Two rows with the same id would collapse into one entry here without any sign, so ids
        // have to be kept unique in the table itself.
        return all;
    }();
    return ids.contains(phraseId);
}

} // namespace vantrel
