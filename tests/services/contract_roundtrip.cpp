#include "contract_roundtrip.h"

#include <QDateTime>

using namespace zsoap;

namespace roundtrip {

QList<const ClassDesc *> typeClasses(const BindingTable &table)
{
    QList<const ClassDesc *> out;
    for (int i = 0; i < table.count; ++i) {
        const RegOp &op = table.ops[i];
        if (op.op != roXSClass)
            continue;
        const auto *cls = static_cast<const ClassDesc *>(op.subject);
        if (cls->create && !out.contains(cls))
            out << cls;
    }
    return out;
}

namespace {

const ClassDesc *creatable(const ClassDesc *cls)
{
    while (cls && !cls->create)
        cls = cls->base;
    return cls;
}

QVariant plainItem(const TypeDesc *t, int seed)
{
    switch (t->kind) {
    case TypeKind::String: return QStringLiteral("item %1 <ção & \"x\">").arg(seed);
    case TypeKind::Enum: return qint64(seed % 2 ? static_cast<const EnumDesc *>(t)->count - 1 : 0);
    case TypeKind::Boolean: return seed % 2 == 1;
    case TypeKind::Double: return 0.1 * (seed + 1);
    case TypeKind::Variant: return QStringLiteral("v%1").arg(seed);
    default: return qint64(seed + 7);
    }
}

Value valueFor(const TypeDesc *t, int depth, int seed)
{
    switch (t->kind) {
    case TypeKind::String: return QStringLiteral("texto %1 ção <&> \"aspas\" ").arg(seed);
    case TypeKind::Int: return qint64(seed % 2 ? 2147483647 : -2147483647 - 1);
    case TypeKind::Long: return qint64(seed % 2 ? 9223372036854775807LL : -9223372036854775807LL - 1);
    case TypeKind::Short: return qint64(seed % 2 ? 32767 : -32768);
    case TypeKind::UnsignedByte: return qint64(seed % 2 ? 255 : 0);
    case TypeKind::Double: return seed % 2 ? 1.0e-300 : -12345.678901234567;
    case TypeKind::Boolean: return seed % 2 == 0;
    case TypeKind::Decimal:
        return static_cast<TRemotable *>(new TXSDecimal(seed % 2 ? QStringLiteral("-12345678901234567890.0000000001")
                                                                 : QStringLiteral("0.5")));
    case TypeKind::DateTime:
        return static_cast<TRemotable *>(new TXSDateTime(seed % 2 ? QStringLiteral("2026-12-31T23:59:59.999-03:00")
                                                                  : QStringLiteral("2000-02-29T00:00:00")));
    case TypeKind::Variant: return QVariant(QStringLiteral("variante %1").arg(seed));
    case TypeKind::Enum: return plainItem(t, seed).toLongLong();
    case TypeKind::Class: {
        if (depth <= 0)
            return {};
        TRemotable *o = creatable(static_cast<const ClassDesc *>(t))->create();
        fill(*o, depth - 1, seed + 1);
        return o;
    }
    case TypeKind::List: {
        const TypeDesc *item = static_cast<const ListDesc *>(t)->item;
        if (item->kind == TypeKind::Class) {
            TRemotableArray a;
            if (depth > 0)
                for (int i = 0; i < 2; ++i) {
                    TRemotable *o = creatable(static_cast<const ClassDesc *>(item))->create();
                    fill(*o, depth - 1, seed + i);
                    a << o;
                }
            return a;
        }
        return QVariantList{plainItem(item, seed), plainItem(item, seed + 1)};
    }
    }
    return {};
}

}  // namespace

void fill(TRemotable &obj, int depth, int seed)
{
    for (int i = 0; i < obj.memberCount(); ++i) {
        Value v = valueFor(obj.memberDesc(i).type, depth, seed + i);
        if (!std::holds_alternative<std::monostate>(v))
            obj.setMemberValue(i, std::move(v));
    }
}

namespace {

QString text(const TypeDesc *t, const Value &v, const QString &indent)
{
    switch (t->kind) {
    case TypeKind::Decimal: case TypeKind::DateTime: case TypeKind::Class: {
        const TRemotable *o = fromValue<TRemotable *>(v);
        if (!o)
            return QStringLiteral("nil");
        if (t->kind == TypeKind::Decimal)
            return static_cast<const TXSDecimal *>(o)->NativeToXS();
        if (t->kind == TypeKind::DateTime)
            return static_cast<const TXSDateTime *>(o)->NativeToXS();
        QString out = QString::fromUtf8(o->remotableClass().name) + u'\n';
        for (int i = 0; i < o->memberCount(); ++i)
            if (o->memberStored(i))
                out += indent + QString::fromUtf8(o->memberDesc(i).name) + u'='
                       + text(o->memberDesc(i).type, o->memberValue(i), indent + QStringLiteral("  ")) + u'\n';
        out.chop(1);
        return out;
    }
    case TypeKind::List: {
        const TypeDesc *item = static_cast<const ListDesc *>(t)->item;
        QStringList parts;
        if (const auto *a = std::get_if<TRemotableArray>(&v))
            for (TRemotable *o : *a)
                parts << text(item, Value(o), indent + QStringLiteral("  "));
        else if (const auto *q = std::get_if<QVariantList>(&v))
            for (const QVariant &x : *q)
                parts << x.toString();
        return QStringLiteral("[") + parts.join(QStringLiteral("; ")) + QStringLiteral("]");
    }
    case TypeKind::String: return u'"' + fromValue<QString>(v) + u'"';
    case TypeKind::Double: return QString::number(fromValue<double>(v), 'g', 17);
    case TypeKind::Boolean: return fromValue<bool>(v) ? QStringLiteral("true") : QStringLiteral("false");
    case TypeKind::Variant: return fromValue<QVariant>(v).toString();
    default: return QString::number(fromValue<qint64>(v));
    }
}

}  // namespace

QString describe(const TRemotable &obj)
{
    return text(&obj.remotableClass(), Value(const_cast<TRemotable *>(&obj)), QStringLiteral("  "));
}

}  // namespace roundtrip
