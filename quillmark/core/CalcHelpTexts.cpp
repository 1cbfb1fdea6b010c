/*
 * Supplies the help texts of the calculator fields from a fixed table. InitCalcHelpTexts copies
 * each table entry into the element of g_appData.m_strCalcHelp with the same index, so the order
 * of the table fixes which field gets which text.
 */
#include "quillmark/core/CalcHelpTexts.h"

#include "quillmark/core/AppData.h"

namespace {

// The help texts of the calculator fields, quoted as the program has always shown them.
const char* const kCalcHelpTexts[kCalcHelpCount] = {
    "The cost per click is the amount you pay for each customer who makes a click on your link or banner.Example: if you have placed a bid of $0.5  per click on Overture, your CPC rate is 0.5Note: Use the CPM to CPC converter to calculate the CPC rate of your CPM advertising campaigns. ",
    "The conversion ratio percentage is a measure of users who perform the target action once they get to your website like making a purchase, subscribing to a service etc.Example: If out of every 100 visitors, 5 make a purchase, the conversion percentage is 5%. ",
    "This is the averaged value representing the profit you make from a single customer placing an order on your website. Example: If you sell a service worth $100 and your cost of providing the service is $35, your average profit is $65. Note: This value should exclude your CPC or CPM advertising expenses, as these will be subtracted automatically.",
    "The total amount (in dollars) you wish to spend on your advertising campaign. ",
    "The return on your advertising campaign investment in dollars. ",
    "The gross profit of your advertising campaign, excluding advertising costs. ",
    "This is the percentage of your profit you wish to spend on your online campaign.Example: If your average profit is $65, and you wish to spend half of this amount on your PPC campaign, the percentage rate you would enter is 50.0 ",
    "This is the maximum PPC (pay per click) rate you should pay to attract new customers to your web site. This value is calculated from the parameters you have entered above. ",
    "Enter the CPM (cost for 1000 impressions) in dollars. ",
    "This is the ratio of people who see your ad compared to the number that actually click on it. Example: If out of 1000 served banners, 50 people clicked on the banner, your clickthrough ration would be 5 percent. ",
    "This is the actual cost you are paying per click to get a customer to your web site. This value is intended as a comparison between the cost of attracting customer via the various PPC (pay per click) vs CPM based ad campaigns. ",
};

}  // namespace

// Each entry is assigned to a std::string, so the table must hold a text at every one of its
// kCalcHelpCount places. Calling this again replaces any texts changed since with the table's.
void InitCalcHelpTexts()
{
    for (int i = 0; i < kCalcHelpCount; ++i)
        g_appData.m_strCalcHelp[i] = kCalcHelpTexts[i];
}
