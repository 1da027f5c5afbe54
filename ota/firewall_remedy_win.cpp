#include "ota/upload_diagnosis.h"

namespace qvb {

// The words of the Control Panel on a Japanese Windows 10 and 11.
QString FirewallAllowStep() {
    return QStringLiteral(
        "コントロールパネルの「Windows Defender ファイアウォール」→「Windows Defender "
        "ファイアウォールを介したアプリまたは機能を許可」で、espota.exeの「パブリック "
        "ネットワーク」にチェックを入れてから");
}

}  // namespace qvb
