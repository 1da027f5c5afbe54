#include "ota/upload_diagnosis.h"

namespace qvb {

QString FirewallAllowStep() {
    return QStringLiteral(
        "PCのファイアウォール（ufw、firewalldなど）でespotaへの受信接続を許可して"
        "から");
}

}  // namespace qvb
