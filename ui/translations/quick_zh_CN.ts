<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>TSetHotKeyForm</name>
    <message>
        <source> Voltage</source>
        <translation> 电压</translation>
    </message>
    <message>
        <source> Current</source>
        <translation> 电流</translation>
    </message>
    <message>
        <source> Resistance</source>
        <translation> 电阻</translation>
    </message>
    <message>
        <source> Power</source>
        <translation> 功率</translation>
    </message>
</context>
<context>
    <name>TSetDynamicForm</name>
    <message>
        <source> LevelA</source>
        <translation> 电流A</translation>
    </message>
    <message>
        <source> WidthA</source>
        <translation> 脉宽A</translation>
    </message>
    <message>
        <source> Rising</source>
        <translation> 上升沿</translation>
    </message>
    <message>
        <source> LevelB</source>
        <translation> 电流B</translation>
    </message>
    <message>
        <source> WidthB</source>
        <translation> 脉宽B</translation>
    </message>
    <message>
        <source> Falling</source>
        <translation> 下降沿</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>SettingButton</name>
    <message>
        <source>Right-click to edit</source>
        <translation>右键单击可编辑</translation>
    </message>
</context>
<context>
    <name>DynamicPanel</name>
    <message>
        <source>LevelA WidthA Rising LevelB WidthB Falling</source>
        <translation>电流A  脉宽A  上升沿  电流B  脉宽B  下降沿</translation>
    </message>
    <message>
        <source>Trigger Set</source>
        <translation>触发</translation>
    </message>
    <message>
        <source>Continuous</source>
        <translation>连续</translation>
    </message>
    <message>
        <source>Pulse</source>
        <translation>脉冲</translation>
    </message>
    <message>
        <source>Toggle</source>
        <translation>翻转</translation>
    </message>
    <message>
        <source>Trigger</source>
        <translation>触发一次</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止动态</translation>
    </message>
</context>
<context>
    <name>ScanPanel</name>
    <message>
        <source>Begin Value</source>
        <translation>开始值</translation>
    </message>
    <message>
        <source>End Value</source>
        <translation>停止值</translation>
    </message>
    <message>
        <source>Step Value</source>
        <translation>步进值</translation>
    </message>
    <message>
        <source>Delay Time</source>
        <translation>延时</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>运行</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>继续</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>All Steps</source>
        <translation>所有步骤</translation>
    </message>
    <message>
        <source>Current Step</source>
        <translation>当前步骤</translation>
    </message>
    <message>
        <source>Current Scanning</source>
        <translation>当前扫描</translation>
    </message>
    <message>
        <source>I-V Curve</source>
        <translation>I-V 曲线</translation>
    </message>
</context>
<context>
    <name>IVCurvePanel</name>
    <message>
        <source>I-V Curve</source>
        <translation>I-V 曲线</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Voltage(V)</source>
        <translation>电压(V)</translation>
    </message>
    <message>
        <source>Current(A)</source>
        <translation>电流(A)</translation>
    </message>
</context>
</TS>
