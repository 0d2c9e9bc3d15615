<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>PlotToolStrip</name>
    <message>
        <source>Vertical Marker</source>
        <translation>纵轴标记</translation>
    </message>
    <message>
        <source>Horizontal Marker</source>
        <translation>横轴标记</translation>
    </message>
    <message>
        <source>XY Value Marker</source>
        <translation>XY值标记</translation>
    </message>
    <message>
        <source>Scroll Axis Mode</source>
        <translation>卷动坐标模式</translation>
    </message>
    <message>
        <source>Zoom Axis Mode</source>
        <translation>缩放坐标模式</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Zoom the selected area</source>
        <translation>缩放范围</translation>
    </message>
    <message>
        <source>Auto Scale</source>
        <translation>自动刻度</translation>
    </message>
    <message>
        <source>Resume Tracking</source>
        <translation>自动跟踪</translation>
    </message>
    <message>
        <source>Clear all data</source>
        <translation>清除所有数据</translation>
    </message>
    <message>
        <source>Print Plot</source>
        <translation>打印图表</translation>
    </message>
    <message>
        <source>Save plot as a bmp format file</source>
        <translation>保存图表为BMP图像</translation>
    </message>
    <message>
        <source>Load plot from file</source>
        <translation>从文件装载图表</translation>
    </message>
    <message>
        <source>Save plot to file</source>
        <translation>保存图表到文件</translation>
    </message>
    <message>
        <source>%1 cells of the file held no number and were left out.</source>
        <translation>文件中有 %1 个单元格不是数字，已略过。</translation>
    </message>
    <message>
        <source>Pictures are saved as .bmp, .png, .jpg or .pdf files; &quot;%1&quot; is none of these.</source>
        <translation>图像只能保存为 .bmp、.png、.jpg 或 .pdf 文件；“%1”不是其中之一。</translation>
    </message>
    <message>
        <source>The picture could not be saved to %1.</source>
        <translation>无法将图像保存到 %1。</translation>
    </message>
</context>
</TS>
